#pragma once

#include "app/app_context.h"
#include "app/settings_loader.h"

#include "qt_app.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <memory>

// A context loaded from the Backup.ini given, in a sandbox of its own.
class TSettingsLoadTestBase : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApp(); }

    std::unique_ptr<TAppContext> Load(const QByteArray& bytes) {
        sandbox.writeFile("data/Backup.ini", bytes);
        auto ctx = std::make_unique<TAppContext>(TAppPaths{sandbox.path() + "/data/", sandbox.path() + "/Lang/"});
        ctx->SystemLanguage = "Eng";
        LoadAllSettings(*ctx);
        return ctx;
    }

    TestSandbox sandbox;
};
