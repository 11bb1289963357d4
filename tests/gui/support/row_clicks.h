#pragma once

// Clicks on the rows of a list as a person makes them: a left click (with
// keys held) and a right click, which selects the row under the mouse and
// then asks for the context menu there.

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>

inline void ClickIndex(QAbstractItemView* list, const QModelIndex& index,
                       Qt::KeyboardModifiers keys = Qt::NoModifier) {
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, list->visualRect(index).center());
}

inline void RightClickIndex(QAbstractItemView* list, const QModelIndex& index) {
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menu);
}
