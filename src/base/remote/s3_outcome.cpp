/*
 * Turns a raw S3 reply into a TRemoteResult, and sends calls with retries. S3Outcome checks for a
 * stop first, then libcurl's code, then the HTTP status together with any S3 error document in the
 * body. CurlFailure and HttpFailure choose the status and whether trying again may help.
 * SendRetrying runs one call under RunWithRetries and judges each attempt with S3Outcome.
 */
#include "remote/s3_outcome.h"

#include "remote/remote_retry.h"
#include "remote/s3_xml.h"

#include <curl/curl.h>


namespace {

TRemoteResult CurlFailure(const TS3Reply& reply)
{
    const QString reason = QStringLiteral("libcurl: ") + reply.CurlError;
    switch (reply.CurlCode) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return TRemoteResult::Failure(TRemoteStatus::rsBadPlace, reason);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        // Failed name lookups and refused connections are marked retryable. The TLS and
        // certificate failures below are not.
        return TRemoteResult::Failure(TRemoteStatus::rsConnect, reason, true);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return TRemoteResult::Failure(TRemoteStatus::rsConnect, reason);
    case CURLE_WRITE_ERROR:
        // OutputFailed marks a failure to write received bytes locally; any other write error is
        // put down to the server.
        if (reply.OutputFailed)
            return TRemoteResult::Failure(TRemoteStatus::rsLocalFile, reason);
        return TRemoteResult::Failure(TRemoteStatus::rsServer, reason);
    default:
        // Timeouts, cuts, empty answers: the connection, not the request, failed.
        return TRemoteResult::Failure(TRemoteStatus::rsTransfer, reason, true);
    }
}

TRemoteResult HttpFailure(const TS3Reply& reply, const TS3Error& error)
{
    QString reason = QStringLiteral("HTTP %1").arg(reply.Http);
    if (!error.Code.isEmpty())
        reason += QLatin1Char(' ') + error.Code;
    if (!error.Message.isEmpty())
        reason += QStringLiteral(": ") + error.Message;
    const QString& c = error.Code;
    // Known credential error codes mean rsAuth. Without a code, a bare 401 or 403 does too.
    if (c == QLatin1String("InvalidAccessKeyId") || c == QLatin1String("SignatureDoesNotMatch") ||
        c == QLatin1String("AccessDenied") || c == QLatin1String("InvalidToken") ||
        c == QLatin1String("ExpiredToken") || c == QLatin1String("AuthorizationHeaderMalformed") ||
        (c.isEmpty() && (reply.Http == 401 || reply.Http == 403)))
        return TRemoteResult::Failure(TRemoteStatus::rsAuth, reason);
    if (c == QLatin1String("NoSuchBucket") || c == QLatin1String("NoSuchKey") || c == QLatin1String("NoSuchUpload") ||
        (c.isEmpty() && reply.Http == 404))
        return TRemoteResult::Failure(TRemoteStatus::rsNotFound, reason);
    // HTTP 507 means no space whatever the error code says.
    if (c == QLatin1String("QuotaExceeded") || c == QLatin1String("EntityTooLarge") || reply.Http == 507)
        return TRemoteResult::Failure(TRemoteStatus::rsNoSpace, reason);
    // A body damaged on the way: sending it again may pass.
    if (c == QLatin1String("BadDigest") || c == QLatin1String("XAmzContentSHA256Mismatch") ||
        c == QLatin1String("RequestTimeout") || c == QLatin1String("IncompleteBody"))
        return TRemoteResult::Failure(TRemoteStatus::rsTransfer, reason, true);
    // For example, 503 or 429 or SlowDown gives a retryable rsServer. A 400 with an unlisted code
    // gives rsServer that is not retried.
    const bool passing = reply.Http >= 500 || reply.Http == 429 || c == QLatin1String("SlowDown");
    return TRemoteResult::Failure(TRemoteStatus::rsServer, reason, passing);
}

} // namespace

TRemoteResult S3Outcome(const TS3Reply& reply)
{
    if (reply.Stopped)
        return TRemoteResult::Failure(TRemoteStatus::rsStopped, QStringLiteral("stopped"));
    if (reply.CurlCode != CURLE_OK)
        return CurlFailure(reply);
    TS3Error error;
    const bool isError = ReadS3Error(reply.Body, error);
    // A 2xx answer whose body reads as an S3 error document still goes to HttpFailure.
    if (reply.Http / 100 == 2 && !isError)
        return TRemoteResult::Success();
    return HttpFailure(reply, error);
}

TS3Reply SendRetrying(TS3Connection& connection, const TS3Call& call, const TRemoteOptions& options,
                      const std::atomic<bool>& stop, TRemoteResult& outcome)
{
    TS3Reply reply;
    outcome = RunWithRetries(options, stop, [&] {
        // The output is emptied and rewound before each attempt, so a retried download doesn't
        // keep bytes from a failed one.
        if (call.Output) {
            call.Output->resize(0);
            call.Output->seek(0);
        }
        reply = connection.Send(call);
        return S3Outcome(reply);
    });
    // The reply of the last attempt; outcome tells whether it can be used.
    return reply;
}
