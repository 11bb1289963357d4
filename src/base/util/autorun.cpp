/*
 * Checks, writes and removes a start-up entry through the os layer, which builds the command from
 * a program path and arguments, stores and reads it, and tells whether an entry can hold it. The
 * plain functions use os::ExecutablePath, and the For variants take any path. An empty name fails
 * at once.
 */
#include "util/autorun.h"

#include "os/autorun.h"
#include "os/platform.h"

bool IsAutorunSet(const QString& name, const QString& arguments) {
    return IsAutorunSetFor(os::ExecutablePath(), name, arguments);
}

bool IsAutorunSetFor(const std::string& program, const QString& name, const QString& arguments) {
    if (name.isEmpty())
        return false;
    // A path the entry cannot hold is never the one in it, whatever a
    // lossy comparison of texts would say.
    if (!os::AutorunCanHold(os::AutorunCommand(program, arguments.toStdString(), true)))
        return false;
    const std::optional<std::string> stored = os::ReadAutorunCommand(name.toStdString());
    if (!stored)
        return false;
    const QString command = QString::fromStdString(*stored);
    // The entry is always written quoted, but a stored unquoted form counts as set too, and letter
    // case is ignored in both forms.
    for (const bool quoted : {true, false}) {
        const QString expected = QString::fromStdString(os::AutorunCommand(program, arguments.toStdString(), quoted));
        if (command.compare(expected, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool SetAutorun(const QString& name, const QString& arguments, bool remove, QString* error) {
    return SetAutorunFor(os::ExecutablePath(), name, arguments, remove, error);
}

bool SetAutorunFor(const std::string& program, const QString& name, const QString& arguments, bool remove,
                   QString* error) {
    if (name.isEmpty())
        return false;
    // Removal returns the os layer's answer as it is and never fills error.
    if (remove)
        return os::RemoveAutorun(name.toStdString());
    std::string cause;
    if (os::WriteAutorunCommand(name.toStdString(), os::AutorunCommand(program, arguments.toStdString(), true),
                                cause))
        return true;
    // Only a failed write fills error, with the cause the os layer gave, which may be empty.
    if (error)
        *error = QString::fromStdString(cause);
    return false;
}

bool AutorunPossible(const QString& arguments) {
    return os::AutorunCanHold(os::AutorunCommand(os::ExecutablePath(), arguments.toStdString(), true));
}
