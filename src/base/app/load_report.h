#pragma once

#include "ini/ini_load_report.h"

#include <QString>
#include <QStringList>

#include <vector>

// One thing the start-up load could not take as stored, in the current language.
QString LoadSkipText(const TLoadSkip& skip);

// Every skip worded, one a line, in the order met.
QStringList LoadSkipTexts(const std::vector<TLoadSkip>& skips);

// The warning shown once at the desktop program's start: the heading, the
// first shown skips and how many more there are; empty when nothing was skipped.
QString LoadSkipsWarning(const std::vector<TLoadSkip>& skips, int shown = 12);
