#pragma once

#include <QByteArray>
#include <QString>

// Backup.ini read as a whole, every read checked: a read that fails part-way
// (a failing disk, a network folder that drops) must never pass for a
// shorter file, or the next save would write the shorter file back.
struct TSettingsFileRead {
    enum class State {
        Missing, // no file of that name: the settings are all defaults
        Read,    // bytes holds the whole file
        Failed   // the file is there but could not be read whole; error says
                 // why, and bytes holds what was read before the failure
    };
    State state = State::Missing;
    QByteArray bytes;
    QString error;
};

TSettingsFileRead ReadSettingsBytes(const QString& path);
