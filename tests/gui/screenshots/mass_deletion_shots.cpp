// The question a sync run started at the main window puts before it deletes
// most of a storage folder, as the window asks it.

#include "shot_registry.h"

#include "gui/app/window_questions.h"
#include "gui/ui/message_box.h"
#include "lang/language.h"
#include "profiles/task_texts.h"
#include "sync/mass_deletion_guard.h"

#include <QDialog>

namespace {

std::unique_ptr<QWidget> MassDeletionQuestion(TShotEnv&) {
    const QString pairs = MassDeletionText({{0, QStringLiteral("/media/anna/USB/Documents/"), 12345, 13002}});
    QString text = FillPlaceholder(LngText(Lng::lng_Global_MassDeletionQuestion), QLatin1StringView("%s"),
                                   QStringLiteral("Documents to the USB disk"));
    text = FillPlaceholder(text, QLatin1StringView("%s"), pairs);
    const TEngineQuestion question{LngText(Lng::lng_Global_MassDeletionTitle), text, false,
                                   LngText(Lng::lng_Global_btnContinue), LngText(Lng::lng_MF_miStopTask)};
    // The box goes with its dialog when the tool destroys the window.
    tfm_MessageBox* box = QuestionBox(question, nullptr).release();
    QDialog* dialog = box->sForm;
    QObject::connect(dialog, &QObject::destroyed, [box] {
        box->sForm = nullptr;
        delete box;
    });
    box->Button1->setFocus();
    return std::unique_ptr<QWidget>(dialog);
}

const TShotRegistrar kQuestion("mass_deletion_question", MassDeletionQuestion);

} // namespace
