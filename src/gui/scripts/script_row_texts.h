#pragma once

#include "scripts/script_list.h"

#include <QString>

// The texts of the script editor's rows, in the current language.

// The last name of a path, a trailing separator ignored ("/a/b/" gives "b");
// a path of at most wholeUpTo characters is given whole ("/", "C:\").
QString ScriptPathName(const QString& path, int wholeUpTo = 0);

// The row text of an action ("Pause 30 sec.", "If file exists: report.txt").
QString ScriptActionText(const TLumo_ProfileScript& action);
