#pragma once

// What an S3 answer means for the store: success, or a failure of a kind the
// run can name (wrong keys, missing bucket, full quota, a cut connection),
// with the server's own words; and the retry of failures that may pass.

#include "remote/remote_store.h"
#include "remote/s3_request.h"

#include <atomic>

// The result of one exchange. A 2xx answer is a success unless its body is an
// <Error> (S3 may say so for CompleteMultipartUpload).
TRemoteResult S3Outcome(const TS3Reply& reply);

// Sends the call, and again after a pause that doubles each time while the
// failure is retryable and attempts remain (options.Retries). Waits end early
// when stop is raised.
TS3Reply SendRetrying(TS3Connection& connection, const TS3Call& call, const TRemoteOptions& options,
                      const std::atomic<bool>& stop, TRemoteResult& outcome);
