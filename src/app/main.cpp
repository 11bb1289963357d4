#include "app/app_context.h"
#include "app/app_paths.h"
#include "app/command_line.h"
#include "app/data_folder_lock.h"
#include "app/instance_channel.h"
#include "app/load_report.h"
#include "app/resident_engine.h"
#include "app/run_alerts.h"
#include "app/settings_loader.h"
#include "gui/app/service_question.h"
#include "gui/notify/notifications.h"
#include "gui/ui/standard_dialogs.h"
#include "gui/util/window_helpers.h"
#include "lang/language.h"
#include "main_window_host.h"
#include "profiles/task_texts.h"
#include "program_info.h"
#include "scheduler/schedule.h"
#include "scheduler/schedule_clock.h"
#include "settings/save_settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

constexpr int kExitFolderHeld = 3;
// How long a restart ("/FORCELOAD") waits for the instance it replaces to end.
constexpr int kRestartWaitMs = 10000;
constexpr int kWarningImage = 1;

QStringList Parameters(int argc, char** argv) {
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters << QString::fromLocal8Bit(argv[i]);
    return parameters;
}

void PrintError(const QString& text) {
    std::fprintf(stderr, "norvane-backup: %s\n", text.toLocal8Bit().constData());
}

// A later start: hands its parameters to the running instance, waiting for
// it to have handled them ("/ABORTALL": until the running task ended). The
// instance's answer, or nothing with error set when none could be reached.
std::optional<std::uint32_t> ForwardToRunningInstance(int argc, char** argv, const QStringList& parameters,
                                                      const QString& dataFolder, QString& error) {
    QCoreApplication app(argc, argv);
    const TInstanceRecord record{parameters.isEmpty() ? kInstanceShow : kInstanceCommandLine,
                                 InstanceCommandText(parameters).toUtf8()};
    // The running instance may still be starting: it gets a few seconds.
    const auto answer = SendToInstance(InstanceChannelName(dataFolder), record, 10000, {}, &error);
    if (!answer)
        return std::nullopt;
    return answer->Kind;
}

bool ChannelAnswers(int argc, char** argv, const QString& dataFolder) {
    QCoreApplication app(argc, argv);
    return InstanceAnswers(InstanceChannelName(dataFolder));
}

// A start that asks for the program itself rather than for a command of the
// running one (no parameters, or only "/AUTORUN" and text that is no switch).
bool StartsTheProgram(const QStringList& parameters) {
    const TCommandLine command = ParseCommandLine(InstanceCommandText(parameters));
    return !command.AbortAll && !command.Close && !command.CloseAfterAll && command.ProfileUIDs.isEmpty();
}

// Says in a window what stops or limits this start, in the language of the settings.
void TellUser(const TAppPaths& paths, Lng format, const QString& cause) {
    TLanguage language;
    ChooseLanguageFromSettings(language, paths);
    const TScopedCurrentLanguage speak(language);
    MessageQuestion(LngText(Lng::lib_lng_Dlg_Title_Warning),
                    FillPlaceholder(LngText(format), QLatin1StringView("%s"), cause), mqOk);
}

} // namespace

// The process start: the single-instance check (the data folder's lock and
// the instance channel), then the application, the settings and the schedule
// in their fixed order, then the window.
int main(int argc, char** argv) {
    const QStringList parameters = Parameters(argc, argv);
    if (const auto status = AnswerInfoRequest(parameters))
        return *status;
    const bool forceLoad = IsForceLoad(parameters);
    bool portable = false;
    const TAppPaths paths = DefaultAppPaths(&portable);

    TDataFolderLock lock;
    TDataFolderLock::State lockState = forceLoad ? lock.TakeWithin(paths.DataFolder, kRestartWaitMs)
                                                 : lock.TryTake(paths.DataFolder);
    // A lock file deleted under a running instance can be taken again, but
    // that instance still answers on its channel: it holds the folder.
    if (lockState == TDataFolderLock::State::Taken && !forceLoad && ChannelAnswers(argc, argv, paths.DataFolder)) {
        lock.Release();
        lockState = TDataFolderLock::State::Held;
    }
    bool tookOverFromService = false;
    if (lockState == TDataFolderLock::State::Held) {
        if (forceLoad) {
            // Skipping the check must not make a second writer of the same settings.
            PrintError(QStringLiteral("the data folder %1 is in use by another running instance")
                           .arg(QDir::toNativeSeparators(paths.DataFolder)));
            return kExitFolderHeld;
        }
        QString error;
        const std::optional<std::uint32_t> answer =
            ForwardToRunningInstance(argc, argv, parameters, paths.DataFolder, error);
        if (!answer)
            PrintError(QStringLiteral("the running instance of %1 did not answer: %2")
                           .arg(QDir::toNativeSeparators(paths.DataFolder), error));
        if (!StartsTheProgram(parameters))
            return 0;
        if (answer && *answer != kInstanceNoWindow)
            return 0; // the running desktop program showed (or hid) its window
        // Whoever holds the folder has no window to show, or cannot be
        // reached: the person who started the program is told, never left
        // without a word.
        QApplication app(argc, argv);
        if (!answer) {
            TellUser(paths, Lng::lng_MF_InstanceNoAnswer, error);
            return 0;
        }
        TLanguage language;
        ChooseLanguageFromSettings(language, paths);
        const TScopedCurrentLanguage speak(language);
        if (!TakeOverFromService(lock, paths.DataFolder))
            return 0;
        lockState = TDataFolderLock::State::Taken;
        tookOverFromService = true;
    }
    if (lockState == TDataFolderLock::State::Unavailable)
        PrintError(lock.ErrorText());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvane Backup"));
    QApplication::setDesktopFileName(QStringLiteral("norvane-backup"));
    // Hidden at start and in the tray, the window must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window opens inside the free area of its screen.
    app.installEventFilter(new TWorkAreaGuard(&app));

    TAppContext context(paths);
    context.Options.PortableMode = portable;
    context.SetKeyring(std::make_unique<TSystemKeyring>());
    if (lock.IsTaken())
        context.SetDataFolderLock(&lock);
    if (auto clock = ScheduleClockFromEnvironment())
        context.Schedule().SetClock(std::move(clock));
    const bool settingsExisted = QFileInfo::exists(context.Paths().SettingsFile());
    // Taken over from the service, the program was asked for its window.
    TMainWindowHost window(
        MainWindowStartFromArguments(tookOverFromService ? QStringList() : parameters, settingsExisted));
    TResidentHooks hooks;
    hooks.ShowOrToggle = [&window] { return window.ShowOnLaterStart(); };
    hooks.EditorOpen = [&window] { return window.EditorOpen(); };
    hooks.Quit = [&window] { window.Close(); };
    hooks.TrayAnimation = [&window](bool running) { window.SetTrayAnimation(running); };
    hooks.AutoUpdateCheck = [&window] { window.AutoUpdateCheck(); };
    hooks.ProfilesAdded = [&window](const QStringList& uids) { window.AddProfileRows(uids); };
    TResidentEngine engine(context, hooks);
    window.OnHiddenChanged = [&engine](bool hidden) { engine.SetMainFormHidden(hidden); };

    // Every start opens the channel, a restart too: a program that cannot own
    // its channel would be a holder that later starts cannot reach.
    if (QString error; !engine.ListenChannel(error)) {
        lock.Release(); // not the running instance: the folder is not this program's to hold
        PrintError(error);
        TellUser(paths, Lng::lng_MF_CannotHoldFolder, error);
        return kExitFolderHeld;
    }

    const QString unreadable = LoadAllSettings(context);
    if (!unreadable.isEmpty())
        PrintError(QStringLiteral("the settings are only shown, nothing is run or saved: ") + unreadable);
    for (const QString& skipped : LoadSkipTexts(context.LoadSkips))
        PrintError(QStringLiteral("Backup.ini: ") + skipped);
    // The holder of the folder records the runs; refused ones too. Alerts go
    // to the window's own popups while it is shown, else to the desktop.
    std::optional<TRunAlerts> alerts;
    if (lock.IsTaken()) {
        context.StartHistory();
        alerts.emplace(context, TRunAlerts::THooks{[&window] { return window.IsShown(); },
                                                   [](const QString& title, const QString& text, bool) {
                                                       ShowNotification(title, text, kWarningImage, 0);
                                                   },
                                                   true});
    }
    QObject::connect(&context.Saver(), &TSaveSettings::PassFailed, &app, [](const QString& cause) {
        PrintError(cause);
        ShowNotification(LngText(Lng::lib_lng_Dlg_Title_Warning),
                         FillPlaceholder(LngText(Lng::lng_MF_SettingsNotSaved), QLatin1StringView("%s"), cause),
                         kWarningImage, -1);
    });
    engine.StartAfterLoading();
    window.Create(context);
    // Closing the window runs the resident engine's shutdown once, there.
    window.Window()->Hooks().ShutdownEngine = [&engine] { engine.Shutdown(); };
    engine.FinishStart();
    // Shown once the event loop runs; started by the autorun entry, only the
    // tray icon (or, without a tray, a window minimised to the taskbar).
    QTimer::singleShot(0, &app, [&window] { window.Show(); });
    if (!unreadable.isEmpty())
        QTimer::singleShot(0, &app, [&window, unreadable] {
            MessageQuestion(LngText(Lng::lib_lng_Dlg_Title_Warning),
                            FillPlaceholder(LngText(Lng::lng_MF_SettingsUnreadable), QLatin1StringView("%s"),
                                            unreadable),
                            mqOk, window.Window());
        });
    if (const QString skipped = LoadSkipsWarning(context.LoadSkips); !skipped.isEmpty())
        QTimer::singleShot(0, &app, [&window, skipped] {
            MessageQuestion(LngText(Lng::lib_lng_Dlg_Title_Warning), skipped, mqOk, window.Window());
        });
    // Switches given to the first start act as if a later start had sent them
    // (a jump-list item starts its profile even when nothing was running).
    if (!parameters.isEmpty() && !forceLoad && !tookOverFromService)
        QTimer::singleShot(0, &app,
                           [&engine, &parameters] { engine.ExecuteCommandLine(InstanceCommandText(parameters)); });

    const int status = QApplication::exec();
    engine.Shutdown();
    return status;
}
