#pragma once

#include "lang/builtin_tables.h"
#include "lang/language.h"
#include "update/app_update.h"
#include "update/update_notices.h"

#include "test_env.h"
#include "update_test_server.h"

#include <QDate>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Keeps every notice the checker shows.
class RecordingNotices : public IUpdateNotices {
public:
    void ShowUpdateNotice(const TUpdateNotice& notice) override { Shown.push_back(notice); }
    std::vector<TUpdateNoticeKind> Kinds() const {
        std::vector<TUpdateNoticeKind> kinds;
        for (const TUpdateNotice& notice : Shown)
            kinds.push_back(notice.Kind);
        return kinds;
    }
    std::vector<TUpdateNotice> Shown;
};

// A checker speaking English that trusts the test authority, runs as
// version 2.5.3.1 and downloads into the sandbox, next to a server of its own
// for localhost.
class UpdateServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        if (!StartLocalTestServer(certificates, server, reason))
            GTEST_SKIP() << reason;
        QString name;
        bool local = false;
        SetBuiltinEnglish(language, name, local);
        update = std::make_unique<TLumo_AppUpdate>(notices);
        update->CheckNet.ExtraCaCertificates = certificates->Ca;
        update->DownloadNet.ExtraCaCertificates = certificates->Ca;
        update->CheckNet.StallTimeoutMs = 1500;
        update->CheckNet.DeadlineMs = 6000;
        update->DownloadNet.StallTimeoutMs = 1500;
        update->FApp.FCurrentVersion = QStringLiteral("2.5.3.1");
        update->FBeta.FCurrentVersion = QStringLiteral("2.5.3.1");
        update->FApp.SetDownloadTo(sandbox.file(QStringLiteral("cache/update/Setup")));
        update->FBeta.SetDownloadTo(sandbox.file(QStringLiteral("cache/update/Setup_Beta")));
        update->FOnFinished = [this] { ++finished; };
        update->OpenInstaller = [this](const QString& file) {
            opened << file;
            return openSucceeds;
        };
        update->FOnInstallStarted = [this] { ++installStarted; };
    }

    // Starts a check of the descriptor at path and waits for its end.
    bool Check(bool silent, const QString& path) {
        update->FCheckURL = server->Url(path);
        return CheckAddress(silent, update->FCheckURL);
    }
    bool CheckAddress(bool silent, const QString& address) {
        update->FCheckURL = address;
        const int before = finished;
        update->CheckVersion(silent);
        return WaitUntil([&] { return finished > before; }, 20000);
    }
    // Starts a download and waits for its end.
    bool Download(TLumo_UpdateType type = TLumo_UpdateType::utApplication) {
        const int before = finished;
        update->StartDownload(type);
        return WaitUntil([&] { return finished > before; }, 20000);
    }
    // The last notice's link, as a click on it would run it.
    void ClickLastLink() {
        ASSERT_FALSE(notices.Shown.empty());
        ASSERT_TRUE(notices.Shown.back().LinkClick);
        notices.Shown.back().LinkClick();
    }

    TestSandbox sandbox;
    TLanguage language;
    TScopedCurrentLanguage languageGuard{language};
    const TestCertificates* certificates = nullptr;
    std::unique_ptr<HttpsTestServer> server;
    RecordingNotices notices;
    std::unique_ptr<TLumo_AppUpdate> update;
    int finished = 0;
    int installStarted = 0;
    bool openSucceeds = true;
    QStringList opened;
};

// A descriptor with an "[Application]" section (CR LF lines).
inline QByteArray ApplicationDescriptor(const QString& version, const QString& extra = {}) {
    return QStringLiteral("[Application]\r\nVersion=%1\r\nDate=05022024\r\n%2").arg(version, extra).toUtf8();
}
