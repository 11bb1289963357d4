// The tool's bash completion as bash runs it: commands and options, files
// for import, and the UIDs that list prints for the data folder typed so far.

#include "cli_sandbox.h"

#include <QFile>

namespace {

// The completion script is found by going up from the test data folder into the desktop folder.
const QString kCompletion = NORVANE_TEST_DATA "/../../desktop/norvane-backup-cli.bash-completion";
// The bash-completion library, sourced before the tool's script because that script relies on its
// helpers. The tests are skipped when it is absent.
const QString kBashCompletion = "/usr/share/bash-completion/bash_completion";

class CliBashCompletion : public ::testing::Test {
protected:
    // The fixture gives the data folder the five profiles whose UIDs the cases expect. The two
    // files in work let "pro" complete to profiles.ini alone.
    void SetUp() override {
        if (!QFile::exists(kBashCompletion))
            GTEST_SKIP() << "bash-completion is not installed";
        QFile fixture(NORVANE_TEST_DATA "/settings/every_kind.ini");
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        sandbox.writeFile("data/Backup.ini", fixture.readAll());
        sandbox.writeFile("work/profiles.ini", "");
        sandbox.writeFile("work/other.txt", "");
    }

    // The candidates bash offers for the last word (the one being typed),
    // run in the sandbox's folder "work", sorted.
    QStringList Complete(QStringList words) const {
        // With the program's path as word 0, COMP_CWORD points at the last word. For {"ex"} the
        // words are the path and "ex", so COMP_CWORD=1.
        words.prepend(NORVANE_CLI_PATH);
        QString array;
        // Each word is single-quoted, so an empty last word still takes its place in COMP_WORDS.
        // That is how a cursor after a space is shown.
        for (const QString& word : words)
            array += "'" + word + "' ";
        // Sets COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT with the cursor at the end of the
        // line, calls the tool's completion function, and prints COMPREPLY one candidate per line.
        const QString script = "source " + kBashCompletion + "\nsource " + kCompletion + "\nCOMP_WORDS=(" + array +
                               ")\nCOMP_CWORD=" + QString::number(words.size() - 1) +
                               "\nCOMP_LINE=\"${COMP_WORDS[*]}\"\nCOMP_POINT=${#COMP_LINE}\n"
                               "_norvane_backup_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
        QProcess bash;
        bash.setWorkingDirectory(sandbox.file("work"));
        bash.start("bash", {"-c", script});
        EXPECT_TRUE(bash.waitForFinished(60000));
        EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
        // Empty lines are dropped, so an empty COMPREPLY gives an empty list.
        QStringList candidates = QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // The candidates are sorted so that the order bash was given them in does not matter.
        candidates.sort();
        return candidates;
    }

    TestSandbox sandbox;
};

TEST_F(CliBashCompletion, OffersCommandsOptionsFilesAndTheListedUids) {
    const QString data = sandbox.file("data");
    // Every UID of the fixture, already sorted the way Complete sorts.
    const QStringList allUIDs{"FZP202401091200005555", "SNK202401051200001111", "SNK202401061200002222",
                              "ZIP202401071200003333", "ZIP202401081200004444"};
    struct Case {
        QStringList words;
        QStringList expected;
    };
    // The last word of each case is the one being completed. An empty string means nothing is
    // typed yet after a space. A UID prefix such as "ZIP" narrows the listed UIDs.
    const Case cases[] = {
        {{""},
         {"--data-dir", "--help", "--version", "analyse", "delete", "export", "find", "history", "import", "list", "restore",
          "run", "serve", "versions"}},
        {{"ex"}, {"export"}},
        {{"--data-dir", data, "d"}, {"delete"}},
        {{"--data-dir", data, "run", ""}, allUIDs},
        {{"--data-dir=" + data, "delete", "ZIP"}, {"ZIP202401071200003333", "ZIP202401081200004444"}},
        {{"--data-dir", data, "analyse", "SNK202401051200001111", "--"}, {"--entries"}},
        {{"--data-dir", data, "run", "-"}, {"--confirm-deletions", "--new-target"}},
        {{"--data-dir", data, "run", "--n"}, {"--new-target"}},
        {{"--data-dir", data, "delete", "-"}, {}},
        {{"--data-dir", data, "export", "F"}, {"FZP202401091200005555"}},
        // export takes one UID only.
        {{"--data-dir", data, "export", "FZP202401091200005555", ""}, {}},
        {{"--data-dir", data, "export", "--w"}, {"--with-password"}},
        {{"--data-dir", data, "export", "--with-password", "F"}, {"FZP202401091200005555"}},
        {{"import", "pro"}, {"profiles.ini"}},
        {{"list", ""}, {}},
        {{"--data-dir", data, "versions", "S"}, {"SNK202401051200001111", "SNK202401061200002222"}},
        {{"--data-dir", data, "find", "SNK202401051200001111", ""}, {}},
        {{"--data-dir", data, "restore", "Z"}, {"ZIP202401071200003333", "ZIP202401081200004444"}},
        {{"--data-dir", data, "restore", "ZIP202401071200003333", "--e"}, {"--existing"}},
        {{"--data-dir", data, "restore", "ZIP202401071200003333", "--existing", ""},
         {"both", "newer", "replace", "skip"}},
        {{"--data-dir", data, "restore", "ZIP202401071200003333", "--dry-run", "--t"}, {"--to"}},
        {{"--data-dir", data, "history", "--"}, {"--entries", "--json", "--limit"}},
        {{"--data-dir", data, "history", "Z"}, {"ZIP202401071200003333", "ZIP202401081200004444"}},
        {{"--data-dir", data, "history", "--limit", ""}, {}},
    };
    // The trace names the words of a failing case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        EXPECT_EQ(Complete(c.words), c.expected);
    }
}

} // namespace
