#pragma once

// A test fixture over Base with the suite's loopback sshd: the server starts
// once for the suite, each test gets a fresh folder on it, and HOME's .ssh
// holds the client key and the server's known_hosts line. The agent is left
// out, so only the keys a test puts in HOME count.

#include "sshd_server.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

template <typename Base = ::testing::Test>
class TSshdTest : public Base {
protected:
    static void SetUpTestSuite() { TSuiteSshd::Start(); }
    static void TearDownTestSuite() { TSuiteSshd::Stop(); }

    void SetUp() override
    {
        Base::SetUp();
        server = TSuiteSshd::Get();
        ASSERT_TRUE(server) << TSuiteSshd::Error().toStdString();
        qunsetenv("SSH_AUTH_SOCK");
        remote = server->FreshTestFolder();
        server->InstallClient(QDir::homePath());
    }

    static inline TSshdServer* server = nullptr;
    // The test's folder on the server, ending with '/'.
    QString remote;
};
