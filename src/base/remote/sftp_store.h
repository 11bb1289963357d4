#pragma once

#include "remote/remote_store.h"

// Adds the server's host key to known_hosts once the user accepted the
// fingerprint a refused run showed (rsHostKeyUnknown). A host whose key now
// differs from `fingerprint`, or whose known key changed, is refused.
TRemoteResult TrustSftpHostKey(const TRemotePlace& place, const TRemoteCredentials& credentials,
                               const TRemoteOptions& options, const QString& fingerprint);
