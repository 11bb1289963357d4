#pragma once

class QKeyEvent;
class QWidget;

// Enter (Return or the keypad's Enter) without modifiers.
bool IsEnterKey(const QKeyEvent* event);

// Enter in field moves the focus to next instead of reaching the window's
// default button: a person still typing in one field of a form does not
// confirm the whole form.
void MoveFocusOnEnter(QWidget* field, QWidget* next);
