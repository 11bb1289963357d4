// Pictures of what a start says when it cannot simply open the window: serve
// holds the data folder, the settings could not be read whole, the program
// cannot be started with the system.

#include "shot_registry.h"

#include "app/app_context.h"
#include "gui/app/service_question.h"
#include "gui/ui/message_box.h"
#include "gui/ui/standard_dialogs.h"
#include "lang/language.h"
#include "profiles/task_texts.h"

#include <QDir>

namespace {

std::unique_ptr<QWidget> Warning(const QString& text) {
    auto* box = new tfm_MessageBox;
    box->SetFormTitle(LngText(Lng::lib_lng_Dlg_Title_Warning));
    box->SetFormCaption(text);
    box->SetButton(1, mrOk, QStringLiteral("OK"));
    box->SetButtonsVisible(1);
    return TakeDialog(box);
}

std::unique_ptr<QWidget> ServiceQuestion(TShotEnv&) {
    auto* box = new tfm_MessageBox;
    FillServiceQuestion(*box, QDir::homePath() + QStringLiteral("/.config/Norvane Backup/"));
    return TakeDialog(box);
}

std::unique_ptr<QWidget> SettingsUnreadable(TShotEnv& env) {
    return Warning(FillPlaceholder(LngText(Lng::lng_MF_SettingsUnreadable), QLatin1StringView("%s"),
                                   env.Context.Paths().SettingsFile() + QStringLiteral(": Input/output error")));
}

std::unique_ptr<QWidget> AutorunRefused(TShotEnv&) { return Warning(LngText(Lng::lng_Global_AutorunRefused)); }

const TShotRegistrar kServiceQuestion("start_service_question", ServiceQuestion);
const TShotRegistrar kSettingsUnreadable("start_settings_unreadable", SettingsUnreadable);
const TShotRegistrar kAutorunRefused("general_settings_autorun_refused", AutorunRefused);

} // namespace
