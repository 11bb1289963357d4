/*
 * Builds the one-line texts of the script tree's rows. Each action kind picks a localized format,
 * and its value fills the format's %s placeholder, most often shortened to the last path
 * component. ScriptPathName does the shortening and leaves values no longer than a given length
 * whole. Empty values of the folder, drive and process conditions show as a dash.
 */
#include "gui/scripts/script_row_texts.h"

#include "lang/language.h"
#include "profiles/task_texts.h"
#include "util/path_delim.h"

namespace {

// Both the platform delimiter and a forward slash count, so paths written either way are
// shortened.
bool IsSeparator(QChar c) { return c == kPathDelim || c == QLatin1Char('/'); }

QString WithValue(Lng format, const QString& value) {
    return FillPlaceholder(LngText(format), QLatin1StringView("%s"), value);
}

QString NameOf(const TLumo_ProfileScript& action, const char* parameter, int wholeUpTo = 0) {
    return ScriptPathName(action.GetValue(QLatin1String(parameter)), wholeUpTo);
}

// An empty value shows as "-", so that the row never ends in a bare colon.
QString OrDash(const QString& value) { return value.isEmpty() ? QStringLiteral("-") : value; }

} // namespace

QString ScriptPathName(const QString& path, int wholeUpTo) {
    // Values no longer than wholeUpTo stay as they are: with 2, "/" is kept instead of becoming an
    // empty name.
    if (path.size() <= wholeUpTo)
        return path;
    QString trimmed = path;
    // Only one trailing separator is dropped, so "/home/user/" still yields "user".
    if (!trimmed.isEmpty() && IsSeparator(trimmed.back()))
        trimmed.chop(1);
    qsizetype at = trimmed.size();
    // The scan stops after the last separator; a value without any separator is returned whole.
    while (at > 0 && !IsSeparator(trimmed[at - 1]))
        --at;
    return trimmed.mid(at);
}

QString ScriptActionText(const TLumo_ProfileScript& action) {
    switch (action.ActionType()) {
    case TActionType::taPause:
        return WithValue(Lng::lng_ScriptForm_txtPause, action.GetValue(QStringLiteral("Pause")));
    case TActionType::taExecute: return WithValue(Lng::lng_ScriptForm_txtExecuteApp, NameOf(action, "File"));
    case TActionType::taEmptyRecycleBin: return LngText(Lng::lng_ScriptForm_txtEmptyRecycleBin);
    case TActionType::taDeleteFile: return WithValue(Lng::lng_ScriptForm_txtRemoveFile, NameOf(action, "File"));
    case TActionType::taDeleteFolder:
        // Folder values of up to two characters, and of up to three in folder conditions, are
        // shown whole, so short roots do not shrink to an empty name.
        return WithValue(Lng::lng_ScriptForm_txtRemoveFolder, NameOf(action, "Folder", 2));
    case TActionType::taIfFileExists:
        return WithValue(Lng::lng_ScriptForm_txtIfFileExists, NameOf(action, "File"));
    case TActionType::taIfFolderExists:
        return WithValue(Lng::lng_ScriptForm_txtIfFolderExists, OrDash(NameOf(action, "Folder", 3)));
    // The drive of a condition is the mount point of a volume, shown as it is.
    case TActionType::taIfDriveExists:
        return WithValue(Lng::lng_ScriptForm_txtIfDriveConnected, OrDash(action.GetValue(QStringLiteral("Drive"))));
    case TActionType::taIfAppRunning:
        return WithValue(Lng::lng_ScriptForm_txtIfAppRunning, NameOf(action, "App"));
    case TActionType::taIfProcessRunning:
        return WithValue(Lng::lng_ScriptForm_txtIfProcessRunning, OrDash(action.GetValue(QStringLiteral("Process"))));
    case TActionType::taBreakScript: return LngText(Lng::lng_ScriptForm_miAddBreakScript);
    case TActionType::taBreakTask: return LngText(Lng::lng_ScriptForm_miAddBreakTask);
    // taBlank has no text and gets the empty string.
    case TActionType::taBlank: break;
    }
    return {};
}
