#pragma once

#include "profiles/engine_questions.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class tfm_MessageBox;

// The engine's questions asked of the person at the main window: only while
// the window is shown (not hidden in the tray, not minimised); otherwise each
// question gets its unattended answer.
class TWindowQuestions final : public IEngineQuestions {
public:
    explicit TWindowQuestions(QWidget* parent) : fParent(parent) {}
    bool SomeoneAnswers() const override;
    bool AskYesNo(const TEngineQuestion& question) override;

private:
    QPointer<QWidget> fParent;
};

// The message box of a question, not shown yet: its No answer first, where
// the focus goes, so that Enter gives the safe answer.
std::unique_ptr<tfm_MessageBox> QuestionBox(const TEngineQuestion& question, QWidget* parent);
