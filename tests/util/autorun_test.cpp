/*
 * Tests the autostart helpers against a TestSandbox, so every desktop entry is read from and
 * written under the sandbox's home/.config/autostart. os::AutorunCommand builds the command line,
 * with or without quoting. SetAutorun and SetAutorunFor write an entry or remove it. IsAutorunSet
 * and IsAutorunSetFor read the entry back to decide whether autorun is on. os::WriteAutorunCommand
 * and os::ReadAutorunCommand are checked for a round trip through the entry's own escaping.
 */
#include "os/autorun.h"
#include "os/platform.h"
#include "util/autorun.h"

#include "test_env.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Each case gives a program, its arguments, the quote flag and the exact command. When quoting, a
// double quote, dollar sign, backquote or backslash inside the quotes gains a backslash. Empty
// arguments add no trailing space. Without quoting, the path is joined to the arguments as it is.
TEST(Autorun, CommandsQuoteThePathAsTheEntryFormatNeeds) {
    const struct {
        const char* program;
        const char* arguments;
        bool quoted;
        const char* command;
    } cases[] = {
        {"/opt/app/bin", "/AUTORUN", true, "\"/opt/app/bin\" /AUTORUN"},
        {"/opt/my app/bin", "", true, "\"/opt/my app/bin\""},
        {"/opt/a\"b$c`d\\e", "/AUTORUN", true, "\"/opt/a\\\"b\\$c\\`d\\\\e\" /AUTORUN"},
        {"/opt/app/bin", "/AUTORUN", false, "/opt/app/bin /AUTORUN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::AutorunCommand(c.program, c.arguments, c.quoted), c.command) << c.program;
}

TEST(Autorun, WritesADesktopEntryThatStartsThisProgram) {
    TestSandbox sandbox;
    const QString program = QString::fromStdString(os::ExecutablePath());
    // The pattern rejects double quotes, backquotes, dollar signs, backslashes, percent signs and
    // spaces. The later Exec check compares against the raw path, so it assumes no escape was
    // added to it.
    ASSERT_FALSE(program.contains(QRegularExpression("[\"`$\\\\% ]"))) << "the test expects a plain path";
    EXPECT_FALSE(IsAutorunSet(kAutorunName, kAutorunArgument));

    ASSERT_TRUE(SetAutorun(kAutorunName, kAutorunArgument, false));
    const QByteArray entry = sandbox.readFile("home/.config/autostart/norvane-backup.desktop");
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nName=Norvane Backup\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"" + program.toUtf8() + "\" /AUTORUN\n")) << entry.constData();

    // The argument is matched regardless of letter case, so "/Autorun" matches the stored
    // "/AUTORUN". A different argument, an empty argument or an empty name all read as off.
    EXPECT_TRUE(IsAutorunSet(kAutorunName, "/Autorun"));
    EXPECT_FALSE(IsAutorunSet(kAutorunName, "/OTHER"));
    EXPECT_FALSE(IsAutorunSet(kAutorunName, ""));
    EXPECT_FALSE(IsAutorunSet("", kAutorunArgument));

    // True as the third argument removes the entry; here the argument's case differs from the one
    // written. A second removal, with no file left, still returns true.
    ASSERT_TRUE(SetAutorun(kAutorunName, "/Autorun", true));
    EXPECT_FALSE(QFile::exists(sandbox.file("home/.config/autostart/norvane-backup.desktop")));
    EXPECT_FALSE(IsAutorunSet(kAutorunName, kAutorunArgument));
    EXPECT_TRUE(SetAutorun(kAutorunName, kAutorunArgument, true)); // removing twice is fine
}

TEST(Autorun, RecognisesTheUnquotedFormAnyCaseAndASwitchedOffEntry) {
    TestSandbox sandbox;
    const QByteArray program = QByteArray::fromStdString(os::ExecutablePath());
    const QString file = "home/.config/autostart/norvane-backup.desktop";
    // An unquoted Exec counts as set even with the path and argument in another letter case. A
    // Hidden=true line turns the entry off. An Exec line outside the [Desktop Entry] group is not
    // read at all.
    sandbox.writeFile(file, "[Desktop Entry]\nName=Norvane Backup\nExec=" + program.toUpper() + " /autorun\n");
    EXPECT_TRUE(IsAutorunSet(kAutorunName, kAutorunArgument));
    sandbox.writeFile(file, "[Desktop Entry]\nExec=\"" + program + "\" /AUTORUN\nHidden=true\n");
    EXPECT_FALSE(IsAutorunSet(kAutorunName, kAutorunArgument));
    sandbox.writeFile(file, "[Other Group]\nExec=\"" + program + "\" /AUTORUN\n");
    EXPECT_FALSE(IsAutorunSet(kAutorunName, kAutorunArgument));
}

TEST(Autorun, StoredCommandsSurviveTheEntryEscapes) {
    TestSandbox sandbox;
    // The path holds a percent sign, a space and backslashes. In the written Exec line each
    // percent is doubled. Each backslash, already doubled by AutorunCommand's quoting, is doubled
    // again, so four stand for one. The name "Odd Name" becomes the file name odd-name.desktop.
    // Reading back undoes both layers and must return the command unchanged.
    const std::string command = os::AutorunCommand("/opt/100% \\odd\\", "/AUTORUN", true);
    std::string error;
    ASSERT_TRUE(os::WriteAutorunCommand("Odd Name", command, error)) << error;
    const QByteArray entry = sandbox.readFile("home/.config/autostart/odd-name.desktop");
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/100%% \\\\\\\\odd\\\\\\\\\" /AUTORUN\n")) << entry.constData();
    EXPECT_EQ(os::ReadAutorunCommand("Odd Name"), command);
}

// A desktop entry holds UTF-8 text only: a program path of other bytes
// cannot be named in one. Writing it anyway gave an invalid entry that the
// desktop ignores, while the setting read as on.
TEST(Autorun, AProgramPathThatIsNotUtf8IsRefusedAndNeverReadAsOn) {
    TestSandbox sandbox;
    const std::string program = "/opt/caf\xE9/norvane-backup";
    const QString file = sandbox.file("home/.config/autostart/norvane-backup.desktop");
    QString error;
    // SetAutorunFor takes the program path as a parameter instead of the running executable, so a
    // path with any bytes can be tried.
    EXPECT_FALSE(SetAutorunFor(program, kAutorunName, kAutorunArgument, false, &error));
    EXPECT_TRUE(error.contains("UTF-8")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(IsAutorunSetFor(program, kAutorunName, kAutorunArgument));
    // An entry left by a program that wrote the bytes as they are.
    sandbox.writeFile("home/.config/autostart/norvane-backup.desktop",
                      "[Desktop Entry]\nExec=\"" + QByteArray::fromStdString(program) + "\" /AUTORUN\n");
    // Even when an entry holds the path's exact bytes, the check reports off. A non-UTF-8 path is
    // never counted as set, whoever wrote the entry.
    EXPECT_FALSE(IsAutorunSetFor(program, kAutorunName, kAutorunArgument));
    // A path in UTF-8 with the same letter is fine.
    EXPECT_TRUE(SetAutorunFor("/opt/caf\xC3\xA9/norvane-backup", kAutorunName, kAutorunArgument, false, &error))
        << error.toStdString();
    EXPECT_TRUE(IsAutorunSetFor("/opt/caf\xC3\xA9/norvane-backup", kAutorunName, kAutorunArgument));
}

} // namespace
