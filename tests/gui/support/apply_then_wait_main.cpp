// Applies a new folder archiving profile in the profile editor over the data
// folder given as the first argument, the way a person does (typing, then
// Apply), prints "applied" and keeps running until it is killed.

#include "app/app_context.h"
#include "app/settings_loader.h"
#include "gui/notify/notifications.h"
#include "gui/profiles/profile_editor.h"
#include "lang/language_choice.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void Type(QWidget& window, const char* field, const QString& text) {
    auto* edit = window.findChild<QLineEdit*>(QString::fromLatin1(field));
    edit->setFocus();
    edit->setText(text);
    emit edit->textEdited(text);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: norvane-apply-child DATA_FOLDER/ TITLE\n");
        return 2;
    }
    TAppPaths paths;
    paths.DataFolder = QString::fromLocal8Bit(argv[1]);
    paths.ProgramFolder = paths.DataFolder + QStringLiteral("program/");
    paths.LangFolder = paths.ProgramFolder + QStringLiteral("Lang/");
    TAppContext context(paths);
    context.SystemLanguage = QStringLiteral("Eng");
    LoadAllSettings(context);
    ApplyBuiltinLanguage(context.Language, QStringLiteral("Eng"), context.Options.Language,
                         context.Options.LanguageLocal);
    TLumoNotificationSettings notifications;

    TfrmProfile window(context);
    window.SetProfile(QString(), TBackupClass::bcFolderZip);
    window.show();
    Type(window, "edtFzTitle", QString::fromLocal8Bit(argv[2]));
    Type(window, "edtFzSource", paths.DataFolder + QStringLiteral("source/"));
    Type(window, "edtFzStorage", paths.DataFolder + QStringLiteral("storage/"));
    window.findChild<QPushButton*>(QStringLiteral("btnApply"))->click();
    if (window.isVisible() || window.CreatedUID().isEmpty()) {
        std::fprintf(stderr, "the editor refused the profile\n");
        return 1;
    }
    std::printf("applied\n");
    std::fflush(stdout);
    return QApplication::exec();
}
