// The row texts of the script editor, in both built-in languages.

#include "script_editor_driver.h"

#include "gui/scripts/script_row_texts.h"
#include "lang/language_choice.h"

#include <gtest/gtest.h>

// Each kind's row text names what the action works on, usually by the last part of its path, as in
// "Remove file old.log". The root "/" and "/a/" are kept whole, and a missing value shows as "-".
TEST(ScriptRowTexts, EachKindNamesWhatItWorksOn) {
    EditorFixture f;
    struct Case {
        TLumo_ProfileScript action;
        const char* text;
    };
    const Case cases[] = {
        {Action(TActionType::taPause, {"Pause=30"}), "Pause 30 sec."},
        {Action(TActionType::taExecute, {"File=/usr/bin/firefox", "Cmd=--new"}), "Execute app firefox"},
        {Action(TActionType::taEmptyRecycleBin), "Empty recycle bin"},
        {Action(TActionType::taDeleteFile, {"File=/home/anna/old.log", "ToRecycle=1"}), "Remove file old.log"},
        {Action(TActionType::taDeleteFolder, {"Folder=/home/anna/cache/"}), "Remove folder cache"},
        {Action(TActionType::taDeleteFolder, {"Folder=/"}), "Remove folder /"},
        {Action(TActionType::taIfFileExists, {"File=/data/flag"}), "If file exists: flag"},
        {Action(TActionType::taIfFolderExists, {"Folder=/srv/backup/"}), "If folder exists: backup"},
        {Action(TActionType::taIfFolderExists, {"Folder=/a/"}), "If folder exists: /a/"},
        {Action(TActionType::taIfFolderExists), "If folder exists: -"},
        {Action(TActionType::taIfDriveExists, {"Drive=/media/usb"}), "If connected drive: /media/usb"},
        {Action(TActionType::taIfDriveExists), "If connected drive: -"},
        {Action(TActionType::taIfAppRunning, {"App=/usr/bin/thunderbird"}), "If running application: thunderbird"},
        {Action(TActionType::taIfProcessRunning, {"Process=postfix"}), "If running process: postfix"},
        {Action(TActionType::taIfProcessRunning), "If running process: -"},
        {Action(TActionType::taBreakScript), "Stop script execution"},
        {Action(TActionType::taBreakTask), "Stop task execution"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptActionText(c.action), QString::fromUtf8(c.text)) << c.text;

    QString name;
    bool local = false;
    // Switches the context to the built-in Russian texts; name and local are passed in for the
    // call to fill. Only the pause text is checked after the switch.
    ApplyBuiltinLanguage(f.context->Language, "Rus", name, local);
    EXPECT_EQ(ScriptActionText(Action(TActionType::taPause, {"Pause=30"})), "Пауза 30 сек.");
}
