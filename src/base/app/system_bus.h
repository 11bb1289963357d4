#pragma once

#include <QString>

// How long a call to a system service may go unanswered before it counts
// as refused.
inline constexpr int kSystemBusCallTimeoutMs = 3000;

// Opens a connection of its own to the system bus (the address the
// environment names, else the system's) and returns its name; the owner
// closes it with QDBusConnection::disconnectFromBus. The connection may be
// unconnected when the bus does not answer. Empty when the environment names
// no bus and the system's socket is missing: then nothing of Qt's D-Bus may be
// touched, as even a lookup by name starts the thread Qt keeps for the buses.
QString ConnectSystemBus();
