/*
 * AskYesNo shows a question box only while the parent window still exists, is visible and is not
 * minimised; otherwise it returns the question's unattended answer at once.
 */
#include "gui/app/window_questions.h"

#include "gui/ui/dialog_settings.h"
#include "gui/ui/message_box.h"
#include "gui/ui/standard_dialogs.h"
#include "lang/lang_keys.h"

bool TWindowQuestions::SomeoneAnswers() const {
    // The QPointer becomes null once the parent is deleted, so a deleted window counts as no one
    // answering.
    return fParent && fParent->isVisible() && !fParent->isMinimized();
}

bool TWindowQuestions::AskYesNo(const TEngineQuestion& question) {
    if (!SomeoneAnswers())
        return question.UnattendedAnswer;
    return QuestionBox(question, fParent.data())->ShowModal() == mrYes;
}

std::unique_ptr<tfm_MessageBox> QuestionBox(const TEngineQuestion& question, QWidget* parent) {
    auto box = std::make_unique<tfm_MessageBox>(parent);
    box->SetFormTitle(question.Title);
    box->SetFormCaption(question.Text);
    // An empty caption falls back to the standard translated No or Yes.
    box->SetButton(1, mrNo, question.NoCaption.isEmpty() ? DialogText(Lng::lib_lng_btn_No) : question.NoCaption);
    box->SetButton(2, mrYes, question.YesCaption.isEmpty() ? DialogText(Lng::lib_lng_btn_Yes) : question.YesCaption);
    box->SetButtonsVisible(2);
    return box;
}
