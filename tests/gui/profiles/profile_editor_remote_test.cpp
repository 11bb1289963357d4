// The off-site fields of the archive pages, as a person uses them: typing an
// s3:// folder shows the endpoint, region, access key and secret key; an
// endpoint of plain http to another computer is refused at that field; what
// is applied reaches Backup.ini and the secret the keyring (gnome-keyring on a
// session bus of the test's own); a local folder again takes all of it away.
// For an sftp:// folder, the server button connects to the loopback sshd,
// shows the unknown host key's fingerprint and, once accepted, the key is in
// known_hosts and the server answers.

#include "editor_test_support.h"
#include "private_keyring.h"
#include "sshd_server.h"

#include "gui/profiles/profile_editor.h"
#include "settings/password_keyring.h"
#include "zip/zip_task.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString kService = QStringLiteral("Norvane Backup test");

// An archive backup of one folder into a local folder, as the editor starts from.
TLumo_Zip& LocalZip(EditorFixture& f) {
    TLumo_Zip& zip = TLumo_Zip::Create(*f.context, QString());
    TZip_Settings s;
    s.nTitle = QStringLiteral("Docs");
    s.nFilename = QStringLiteral("Docs.zip");
    s.nFolder = f.box.file(QStringLiteral("out/"));
    s.nValueList = {QStringLiteral("1"), f.box.file(QStringLiteral("src/"))};
    zip.ApplyNewSettings(s, false);
    return zip;
}

QString SettingsText(const EditorFixture& f) {
    QFile file(f.SettingsFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The text of a modal message box.
QString ModalText(QWidget* modal) {
    QString text;
    for (const QLabel* label : modal->findChildren<QLabel*>())
        text += label->text() + QLatin1Char('\n');
    return text;
}

} // namespace

TEST(ProfileEditorRemote, AnS3FolderShowsItsFieldsAndTheSecretGoesToTheKeyring) {
    if (!TPrivateKeyring::HaveKeyringDaemon())
        GTEST_SKIP() << "gnome-keyring-daemon is needed (scripts/install-deps.sh installs it)";
    TPrivateKeyring bus;
    ASSERT_TRUE(bus.BusStarted());
    QString error;
    ASSERT_TRUE(bus.StartKeyring(error)) << error.toStdString();
    const TScopedSessionBus scope(bus.Address());
    EditorFixture f;
    f.context->SetKeyring(std::make_unique<TSystemKeyring>(kService));
    TLumo_Zip& zip = LocalZip(f);
    const QString secret = QStringLiteral("wJalrXUtnFEMI/K7MDENG+bPxRfiCY");

    {
        TfrmProfile window(*f.context);
        ASSERT_TRUE(window.SetProfile(zip.UID(), TBackupClass::bcNone));
        window.show();
        auto* folder = Child<QLineEdit>(&window, "edtZipFolder");
        auto* endpoint = Child<QLineEdit>(&window, "edtZipS3Endpoint");
        EXPECT_FALSE(endpoint->isVisible()) << "a local folder shows no S3 fields";
        TypeInto(folder, QStringLiteral("s3://nightly-bucket/docs/"));
        for (const char* name : {"edtZipS3Endpoint", "edtZipS3Region", "edtZipS3AccessKey", "edtZipS3Secret"})
            EXPECT_TRUE(Child<QLineEdit>(&window, name)->isVisible()) << name;
        EXPECT_EQ(Child<QLineEdit>(&window, "edtZipS3Secret")->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(Child<QWidget>(&window, "btnZipCheckServer")->isVisible()) << "the server button is SFTP's";

        TypeInto(endpoint, QStringLiteral("http://s3.example.com"));
        TypeInto(Child<QLineEdit>(&window, "edtZipS3Region"), QStringLiteral("eu-central-1"));
        TypeInto(Child<QLineEdit>(&window, "edtZipS3AccessKey"), QStringLiteral("AKIAEXAMPLE"));
        TypeInto(Child<QLineEdit>(&window, "edtZipS3Secret"), secret);
        ClickButton(Child<QAbstractButton>(&window, "btnApply"));
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(f.LastNotification().contains(QStringLiteral("https"))) << f.LastNotification().toStdString();
        EXPECT_EQ(window.focusWidget(), endpoint);

        TypeInto(endpoint, QStringLiteral("http://127.0.0.1:7480"));
        const int before = f.NotificationCount();
        ClickButton(Child<QAbstractButton>(&window, "btnApply"));
        ASSERT_EQ(f.NotificationCount(), before) << f.LastNotification().toStdString();
        EXPECT_FALSE(window.isVisible());
    }
    f.Save();
    QString ini = SettingsText(f);
    EXPECT_TRUE(ini.contains("Folder=s3://nightly-bucket/docs/\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("S3Endpoint=http://127.0.0.1:7480\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("S3Region=eu-central-1\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("S3AccessKey=AKIAEXAMPLE\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("S3SecretInKeyring=1\r\n")) << ini.toStdString();
    EXPECT_FALSE(ini.contains("S3Secret=")) << ini.toStdString();
    // The context's own keyring: QtKeychain serves one thread of jobs per process.
    TPasswordKeyring& keyring = f.context->Keyring();
    EXPECT_EQ(keyring.Read(S3SecretEntry(zip.UID()), error).value_or(QString()), secret) << error.toStdString();
    EXPECT_EQ(zip.S3().Credentials().S3Secret, secret);

    {
        // Shown again: the values, and a secret that is kept but never shown.
        TfrmProfile window(*f.context);
        ASSERT_TRUE(window.SetProfile(zip.UID(), TBackupClass::bcNone));
        window.show();
        EXPECT_EQ(Child<QLineEdit>(&window, "edtZipS3Endpoint")->text(), QStringLiteral("http://127.0.0.1:7480"));
        EXPECT_EQ(Child<QLineEdit>(&window, "edtZipS3AccessKey")->text(), QStringLiteral("AKIAEXAMPLE"));
        EXPECT_EQ(Child<QLineEdit>(&window, "edtZipS3Secret")->text(),
                  QString(TfrmProfile::kPasswordPlaceholderLength, QLatin1Char('*')));

        // A local folder again: nothing of the S3 place stays.
        TypeInto(Child<QLineEdit>(&window, "edtZipFolder"), f.box.file(QStringLiteral("out/")));
        EXPECT_FALSE(Child<QLineEdit>(&window, "edtZipS3Endpoint")->isVisible());
        ClickButton(Child<QAbstractButton>(&window, "btnApply"));
        ASSERT_FALSE(window.isVisible()) << f.LastNotification().toStdString();
    }
    f.Save();
    ini = SettingsText(f);
    EXPECT_FALSE(ini.contains("S3")) << ini.toStdString();
    EXPECT_FALSE(keyring.Read(S3SecretEntry(zip.UID()), error).has_value());
}

TEST(ProfileEditorRemote, TheFolderArchivingPageShowsTheFieldsOfItsStorageFolder) {
    EditorFixture f;
    TfrmProfile window(*f.context);
    ASSERT_TRUE(window.SetProfile(QString(), TBackupClass::bcFolderZip));
    window.show();
    auto* storage = Child<QLineEdit>(&window, "edtFzStorage");
    auto* endpoint = Child<QLineEdit>(&window, "edtFzS3Endpoint");
    auto* check = Child<QWidget>(&window, "btnFzCheckServer");
    EXPECT_FALSE(endpoint->isVisible());
    TypeInto(storage, QStringLiteral("s3://projects/"));
    EXPECT_TRUE(endpoint->isVisible());
    EXPECT_TRUE(Child<QLineEdit>(&window, "edtFzS3Secret")->isVisible());
    EXPECT_FALSE(check->isVisible());
    TypeInto(storage, QStringLiteral("sftp://anna@127.0.0.1:2222/backups/"));
    EXPECT_FALSE(endpoint->isVisible());
    EXPECT_TRUE(check->isVisible());
    TypeInto(storage, f.box.file(QStringLiteral("out/")));
    EXPECT_FALSE(endpoint->isVisible());
    EXPECT_FALSE(check->isVisible());
}

TEST(ProfileEditorRemote, TheUserAcceptsAnUnknownSftpHostKeyByItsFingerprint) {
    TSshdServer sshd;
    QString error;
    if (!sshd.Start(&error))
        GTEST_SKIP() << "sshd did not start: " << error.toStdString();
    EditorFixture f;
    const QString home = qEnvironmentVariable("HOME");
    sshd.InstallClient(home, true, false);
    const QString knownHosts = home + QStringLiteral("/.ssh/known_hosts");
    TLumo_Zip& zip = LocalZip(f);

    TfrmProfile window(*f.context);
    ASSERT_TRUE(window.SetProfile(zip.UID(), TBackupClass::bcNone));
    window.show();
    auto* check = Child<QAbstractButton>(&window, "btnZipCheckServer");
    EXPECT_FALSE(check->isVisible());
    TypeInto(Child<QLineEdit>(&window, "edtZipFolder"), sshd.PlaceText(sshd.FreshTestFolder()));
    ASSERT_TRUE(check->isVisible());
    EXPECT_FALSE(Child<QLineEdit>(&window, "edtZipS3Endpoint")->isVisible());

    // Every message box the button opens, in order; the question is answered
    // Yes, the rest OK.
    QStringList boxes;
    QPointer<QWidget> last;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == &window || modal == last || !modal->isVisible())
            return;
        last = modal;
        boxes << ModalText(modal);
        PressInNextModal(boxes.size() == 1 ? QStringLiteral("Yes") : QStringLiteral("OK"), &window);
    });
    watch.start(10);

    // Unknown: the fingerprint is shown; Yes takes the key into known_hosts.
    ClickButton(check);
    QTRY_VERIFY_WITH_TIMEOUT(boxes.size() == 2 && check->isEnabled(), 30000);
    EXPECT_TRUE(boxes[0].contains(sshd.HostFingerprint())) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("added to known_hosts"))) << boxes[1].toStdString();
    QFile file(knownHosts);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().isEmpty());

    // Known now: the server answers without a question.
    ClickButton(check);
    QTRY_VERIFY_WITH_TIMEOUT(boxes.size() == 3 && check->isEnabled(), 30000);
    EXPECT_TRUE(boxes[2].contains(QStringLiteral("The server answered"))) << boxes[2].toStdString();
}
