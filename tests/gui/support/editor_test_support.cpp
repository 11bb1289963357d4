/*
 * Shared helpers for the GUI editor tests. EditorFixture builds an application context over a
 * sandbox's data and program folders, loads the settings in English and collects the notifications
 * shown. Reload throws that context away and builds it again from disk, so a test can Save, Reload
 * and see only what was persisted. WhenModalOpens and PressInNextModal poll on a timer, because a
 * modal dialog's exec blocks whoever opened it; so they must be set up before the step that opens
 * the dialog. TypeInto and ClickButton deliver input as keys and mouse clicks, the way a person's
 * input arrives.
 */
#include "editor_test_support.h"

#include "app/settings_loader.h"
#include "lang/language_choice.h"
#include "settings/save_settings.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QProcess>

#include <gtest/gtest.h>

EditorFixture::EditorFixture() {
    // The settings writer creates a missing data folder in one pass and writes
    // in the next; the program's folder exists from its first start on.
    QDir().mkpath(box.file(QStringLiteral("data")));
    // Made before Reload and released after the context in the destructor, so the notification
    // settings outlive every context built over them.
    notifications = std::make_unique<TLumoNotificationSettings>();
    Reload();
}

EditorFixture::~EditorFixture() {
    // Teardown runs in reverse: open notifications are hidden first, then the context goes, and
    // the notification settings go last.
    HideAllNotifies();
    context.reset();
    notifications.reset();
}

void EditorFixture::Reload() {
    // The old context is dropped before the new one loads the same folders, so two contexts never
    // hold them at once.
    context.reset();
    TAppPaths paths;
    paths.DataFolder = box.file(QStringLiteral("data/"));
    paths.ProgramFolder = box.file(QStringLiteral("program/"));
    paths.LangFolder = paths.ProgramFolder + QStringLiteral("Lang/");
    context = std::make_unique<TAppContext>(paths);
    context->SystemLanguage = QStringLiteral("Eng");
    LoadAllSettings(*context);
    // The main window built as the program builds it asks no update server.
    context->Options.AutoUpdateCheck = false;
    ApplyBuiltinLanguage(context->Language, QStringLiteral("Eng"), context->Options.Language,
                         context->Options.LanguageLocal);
}

tfm_Settings QuickCountdownDialogs() {
    tfm_Settings settings;
    // A 20 ms tick lets countdown dialogs run out within a test instead of at their usual pace.
    settings.pCountdownTickMs = 20;
    return settings;
}

void EditorFixture::Save() { context->Saver().RunSaveAndWait(); }

QString EditorFixture::LastNotification() const {
    const auto& list = notifications->NotificationList;
    // With no notification shown yet this gives an empty string, not a failure.
    return list.isEmpty() ? QString() : list.back()->Text;
}

int EditorFixture::NotificationCount() const { return static_cast<int>(notifications->NotificationList.size()); }

QByteArray CliExport(const QString& dataFolder, const QString& uid) {
    QProcess cli;
    // The tool's path is fixed at build time; it runs "--data-dir DATA export UID" against the
    // same data folder the test wrote.
    cli.start(QStringLiteral(NORVANE_CLI_PATH), {QStringLiteral("--data-dir"), dataFolder, QStringLiteral("export"), uid});
    // EXPECT rather than ASSERT: on a timeout or a non-zero exit the failure is recorded, and
    // whatever output there is still comes back.
    EXPECT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    return cli.readAllStandardOutput();
}

void WhenModalOpens(std::function<void(QWidget*)> act, QWidget* except) {
    auto* timer = new QTimer;
    // The counter is shared because the lambda is copied into the connection; at 10 ms per tick,
    // 500 tries give the dialog about five seconds to appear.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act = std::move(act), except] {
        QWidget* modal = QApplication::activeModalWidget();
        // except skips a modal that is already open, such as the dialog whose button opens the
        // next one.
        if (modal && modal != except && modal->isVisible()) {
            timer->stop();
            // The timer deletes itself once it is done, whether it found a dialog or gave up.
            timer->deleteLater();
            act(modal);
            return;
        }
        if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog opened";
        }
    });
    timer->start(10);
}

namespace {

// Clicks the button once it is enabled (a question may hold its Yes back for a
// few seconds); gives up after ten seconds.
void ClickWhenEnabled(QPointer<QWidget> modal, QString text, int tries) {
    // The QPointer turns null if the dialog was closed between retries, and the retry then stops
    // quietly.
    if (!modal)
        return;
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
        // A question holding its Yes back reads "Yes (5)" until it unlocks.
        const QString caption = button->text().remove(QLatin1Char('&'));
        // Matches the exact caption and a counting one: for text "Yes", both "Yes" and "Yes (5)"
        // pass, but "Yes please" does not.
        if (caption != text && !caption.startsWith(text + QLatin1String(" (")))
            continue;
        if (button->isEnabled()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
        // 1000 retries at 10 ms is about ten seconds; the dialog is closed so that its exec
        // returns and the test does not hang.
        if (tries > 1000) {
            ADD_FAILURE() << "button " << text.toStdString() << " stayed disabled";
            modal->close();
            return;
        }
        QTimer::singleShot(10, [modal, text, tries] { ClickWhenEnabled(modal, text, tries + 1); });
        return;
    }
    // No button carries the caption: the dialog is closed for the same reason.
    ADD_FAILURE() << "no button " << text.toStdString();
    modal->close();
}

} // namespace

void PressInNextModal(const QString& text, QWidget* except) {
    WhenModalOpens([text](QWidget* modal) { ClickWhenEnabled(modal, text, 0); }, except);
}

void TypeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    // The old text is selected so the typed keys replace it; for empty text a Delete key clears
    // the selection instead.
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

void ClickButton(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    // Check boxes and radio buttons are clicked near their left edge, where the indicator is
    // drawn, rather than at the middle of the widget.
    if (button->isCheckable() && !qobject_cast<QPushButton*>(button))
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
}
