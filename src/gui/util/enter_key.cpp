/*
 * Recognises a plain Enter key press, and installs an event filter on a field that turns Enter
 * into a focus move to another widget.
 */
#include "gui/util/enter_key.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {

class TEnterMovesFocus : public QObject {
public:
    // Parented to the field, so the filter is deleted with it; fNext is a QPointer, so once the
    // next widget is destroyed Enter is passed on as usual.
    TEnterMovesFocus(QWidget* field, QWidget* next) : QObject(field), fNext(next) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event)) && fNext) {
            fNext->setFocus(Qt::TabFocusReason);
            // Consuming the event keeps it from reaching the dialog's default button.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> fNext;
};

} // namespace

bool IsEnterKey(const QKeyEvent* event) {
    const int key = event->key();
    // The keypad flag is masked out, so keypad Enter counts as unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier;
}

void MoveFocusOnEnter(QWidget* field, QWidget* next) {
    if (field)
        field->installEventFilter(new TEnterMovesFocus(field, next));
}
