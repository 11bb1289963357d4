#pragma once

#include <QStringList>

#include <optional>

// "-h"/"--help" and "--version" as the one parameter: printed on standard
// output before anything else (no display, no data folder, no instance
// check), and the exit status returned. Empty for every other command line.
std::optional<int> AnswerInfoRequest(const QStringList& parameters);
