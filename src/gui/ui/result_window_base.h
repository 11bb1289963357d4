#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include "lang/lang_keys.h"

class TAppContext;
class TResultBottomPanel;
class TResultListView;

// What the result windows share: a window of its own (with its own taskbar
// entry, not owned by the main window) holding a list over a bottom panel,
// captioned with its profile's title, which it follows; the panel's links go
// when the profile is deleted.
class TResultWindowBase : public QWidget {
    Q_OBJECT
public:
    const QString& UID() const { return fUID; }
    TResultListView* List() const { return fList; }
    TResultBottomPanel* BottomPanel() const { return fBottom; }
    // "Run history..." (Ctrl+H): asks for the History window of this profile.
    QAction* HistoryItem() const { return fHistoryItem; }
    // "Restore files...": asks for the Restore window of this profile.
    QAction* RestoreItem() const { return fRestoreItem; }

signals:
    void HistoryRequested(const QString& uid);
    void RestoreRequested(const QString& uid);

protected:
    TResultWindowBase(TAppContext& context, QString uid, QAbstractItemView::SelectionMode selection,
                      QPoint iconPosition, QSize size, QSize minimumSize);

    TAppContext& fContext;
    const QString fUID;
    TResultListView* fList;
    TResultBottomPanel* fBottom;
    QAction* fHistoryItem;
    QAction* fRestoreItem;

private:
    // An action of the whole window that asks, through signal, for another
    // window of this profile.
    QAction* ProfileWindowItem(const char* name, Lng text, void (TResultWindowBase::*signal)(const QString&));
};
