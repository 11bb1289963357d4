/*
 * Answers the information switches before any other start work. Only a command line of exactly one
 * parameter is checked. For "--version" or "-h"/"--help" the text goes to standard output and 0 is
 * returned as the exit status. Anything else gives nullopt and the start goes on.
 */
#include "program_info.h"

#include "util/version.h"

#include <cstdio>

std::optional<int> AnswerInfoRequest(const QStringList& parameters) {
    // "--help /CLOSE" has two parameters, so it is no information request and goes on to the
    // normal start.
    if (parameters.size() != 1)
        return std::nullopt;
    const QString& parameter = parameters.first();
    if (parameter == QLatin1String("--version")) {
        std::printf("norvane-backup %s\n", BuildVersionText().toUtf8().constData());
        return 0;
    }
    if (parameter == QLatin1String("-h") || parameter == QLatin1String("--help")) {
        std::fputs("usage: norvane-backup [/AUTORUN] [/UID...] [/ABORTALL] [/CLOSE] [/CLOSEAFTERALL]\n"
                   "       norvane-backup /FORCELOAD\n"
                   "       norvane-backup -h|--help|--version\n"
                   "A later start hands its switches to the running instance and ends:\n"
                   "/UID runs that profile, /ABORTALL stops every task, /CLOSE closes the\n"
                   "program, /CLOSEAFTERALL closes it when its queue is empty. /AUTORUN starts\n"
                   "without showing the window. See norvane-backup(1).\n",
                   stdout);
        return 0;
    }
    return std::nullopt;
}
