// The system keyring through QtKeychain, on a session bus of the test's own:
// without a Secret Service every call fails (the caller then keeps the
// password in the settings file); with gnome-keyring-daemon serving one,
// passwords are kept per UID, read back, replaced and removed.

#include "settings/password_keyring.h"

#include "private_keyring.h"

#include <gtest/gtest.h>

TEST(SystemKeyring, KeepsPasswordsPerUidOnlyWhereASecretServiceAnswers) {
    if (!TPrivateKeyring::HaveKeyringDaemon())
        GTEST_SKIP() << "gnome-keyring-daemon is needed (scripts/install-deps.sh installs it)";
    TPrivateKeyring bus;
    ASSERT_TRUE(bus.BusStarted());
    const TScopedSessionBus scope(bus.Address());
    TSystemKeyring keyring(QStringLiteral("Norvane Backup test"));

    // Nobody serves the Secret Service yet.
    QString error;
    EXPECT_FALSE(keyring.Write(QStringLiteral("ZIP1"), QStringLiteral("first"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(keyring.Read(QStringLiteral("ZIP1"), error).has_value());

    ASSERT_TRUE(bus.StartKeyring(error)) << error.toStdString();
    ASSERT_TRUE(keyring.Write(QStringLiteral("ZIP1"), QStringLiteral("first пароль"), error)) << error.toStdString();
    ASSERT_TRUE(keyring.Write(QStringLiteral("FZP2"), QStringLiteral("second"), error)) << error.toStdString();
    EXPECT_EQ(keyring.Read(QStringLiteral("ZIP1"), error).value_or(QString()), QStringLiteral("first пароль"));
    EXPECT_EQ(keyring.Read(QStringLiteral("FZP2"), error).value_or(QString()), QStringLiteral("second"));

    ASSERT_TRUE(keyring.Write(QStringLiteral("ZIP1"), QStringLiteral("replaced"), error)) << error.toStdString();
    EXPECT_EQ(keyring.Read(QStringLiteral("ZIP1"), error).value_or(QString()), QStringLiteral("replaced"));

    EXPECT_TRUE(keyring.Remove(QStringLiteral("ZIP1"), error)) << error.toStdString();
    EXPECT_FALSE(keyring.Read(QStringLiteral("ZIP1"), error).has_value());
    EXPECT_EQ(keyring.Read(QStringLiteral("FZP2"), error).value_or(QString()), QStringLiteral("second"));
    EXPECT_TRUE(keyring.Remove(QStringLiteral("ZIP1"), error)) << "removing what is gone is no failure";
}
