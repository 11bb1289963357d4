#pragma once

#include "remote/remote_store.h"

// The line a run shows for a failed store call, in the user's language, with
// what the server or library said. place names where it happened.
QString RemoteFailureText(const TRemoteResult& result, const QString& place);
