/*
 * Reads the program options into a values struct for the general settings page and writes edited
 * values back. LanguageItems and CurrentLanguageIndex share one numbering: 0 English, 1 Russian,
 * then the language files of the lang folder from 2 on. ApplyGeneralSettings stores each option,
 * calls whichever hooks are set, switches the portable marker, changes the language and queues a
 * main settings save.
 */
#include "gui/settings/general_settings.h"

#include "app/app_context.h"
#include "app/settings_reset.h"
#include "app/window_commands.h"
#include "gui/ui/standard_dialogs.h"
#include "lang/language_choice.h"
#include "settings/save_settings.h"
#include "util/autorun.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

namespace {

// Items 0 and 1 are the two built-in languages that the index arithmetic relies on.
const QString kEnglishItem = QStringLiteral("English");
const QString kRussianItem = QStringLiteral("Русский - Russian");

// Creates or deletes the marker; the result is judged by whether it exists
// afterwards, whatever the file calls said.
bool SwitchPortableMarker(const QString& marker, bool on) {
    if (on) {
        QFile file(marker);
        // Opening the file for writing is enough to create it empty.
        if (file.open(QIODevice::WriteOnly))
            file.close();
        return QFile::exists(marker);
    }
    if (QFile::exists(marker))
        QFile::remove(marker);
    return !QFile::exists(marker);
}

} // namespace

QStringList LanguageItems(const TAppContext& context) {
    // The files follow the two built-ins, so the file at list position k gets item index k + 2.
    return QStringList{kEnglishItem, kRussianItem} + ListLanguageFiles(context.Paths().LangFolder);
}

int CurrentLanguageIndex(const TAppContext& context) {
    const TGlobalOptions& o = context.Options;
    if (o.LanguageLocal)
        return o.Language == QLatin1String("Rus") ? 1 : 0;
    const QStringList files = ListLanguageFiles(context.Paths().LangFolder);
    const qsizetype at = files.indexOf(o.Language);
    // A file that is not found, for example because it was removed from the folder, falls back to
    // 0; the first file gives 2.
    return at < 0 ? 0 : static_cast<int>(at) + 2;
}

TGeneralSettingsValues CurrentGeneralSettings(const TAppContext& context) {
    const TGlobalOptions& o = context.Options;
    TGeneralSettingsValues v;
    // Autorun is read from the system, not from the stored options.
    v.Autorun = IsAutorunSet(kAutorunName, kAutorunArgument);
    v.DelayedStart = o.DelayedStart;
    v.LowPriorityWhenHiden = o.LowPriorityWhenHiden;
    v.ShowTrayIcon = o.ShowTrayIcon;
    v.StayOnTop = o.StayOnTop;
    v.ShowIconsInResult = o.ShowIconsInResult;
    v.AutoUpdateCheck = o.AutoUpdateCheck;
    v.BetaVersion = o.BetaVersion;
    v.PortableMode = o.PortableMode;
    v.LanguageIndex = CurrentLanguageIndex(context);
    return v;
}

void AnnounceLanguageChange() {
    // The event is sent synchronously to each top-level window, so their language-change handling
    // runs before this returns.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &event);
    }
}

bool ApplyGeneralSettings(TAppContext& context, const TGeneralSettingsValues& v, const TGeneralSettingsHooks& hooks,
                          QWidget* parent) {
    TGlobalOptions& o = context.Options;
    if (v.Autorun && !AutorunPossible(kAutorunArgument))
        MessageQuestion(LngText(Lng::lib_lng_Dlg_Title_Warning), LngText(Lng::lng_Global_AutorunRefused), mqOk,
                        parent);
    else
        SetAutorun(kAutorunName, kAutorunArgument, !v.Autorun);

    o.DelayedStart = v.DelayedStart;
    o.LowPriorityWhenHiden = v.LowPriorityWhenHiden;
    // Each hook is optional, and an unset hook is skipped.
    if (hooks.ApplyTaskPriority)
        hooks.ApplyTaskPriority();

    o.ShowTrayIcon = v.ShowTrayIcon;
    if (hooks.ShowTrayIcon)
        hooks.ShowTrayIcon(v.ShowTrayIcon);

    o.StayOnTop = v.StayOnTop;
    o.ShowIconsInResult = v.ShowIconsInResult;
    o.AutoUpdateCheck = v.AutoUpdateCheck;
    o.BetaVersion = v.BetaVersion;

    // PortableMode keeps the mode this run uses: the other data folder is
    // taken from the next start on, and nothing is copied there.
    if (v.PortableMode != o.PortableMode) {
        const bool done = SwitchPortableMarker(PortableMarkerPath(context.Paths()), v.PortableMode);
        MessageQuestion(LngText(Lng::lib_lng_Dlg_Title_Warning),
                        LngText(done ? Lng::lib_lng_Dlg_Text_PortableNeedRestart : Lng::lib_lng_Dlg_Text_ErrorSetPortable),
                        mqOk, parent);
        // Switching to portable mode saves and returns false at once, so a language change chosen
        // in the same pass is not applied.
        if (v.PortableMode) {
            // The options taken so far still reach the file.
            context.Saver().AddNewTask(TSaveSetType::stMain);
            SaveAppliedChanges(context);
            return false;
        }
    }

    // The chosen index is compared with one recomputed from the current options through the same
    // file list.
    if (v.LanguageIndex != CurrentLanguageIndex(context)) {
        if (v.LanguageIndex <= 1) {
            ApplyBuiltinLanguage(context.Language, v.LanguageIndex == 1 ? QStringLiteral("Rus") : QStringLiteral("Eng"),
                                 o.Language, o.LanguageLocal);
        } else {
            const QStringList files = ListLanguageFiles(context.Paths().LangFolder);
            const QString name = files.value(v.LanguageIndex - 2);
            o.Language = name;
            o.LanguageLocal = false;
            LoadLanguageFile(context.Language, context.Paths().LangFolder, name, context.SystemLanguage, o.Language,
                             o.LanguageLocal);
        }
        // Profile texts are refreshed before windows are told, so they redraw with the new
        // language.
        context.RefreshAllProfileTexts();
        AnnounceLanguageChange();
        if (hooks.UpdateJumpList)
            hooks.UpdateJumpList();
    }

    context.Saver().AddNewTask(TSaveSetType::stMain);
    SaveAppliedChanges(context);
    // True means every step was applied and a save was queued.
    return true;
}
