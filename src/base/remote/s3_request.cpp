/*
 * Performs one S3 request with libcurl. Send builds a path-style URL with a canonically sorted
 * query and signs it with SigV4 from the target's keys. It links the transfer to the callbacks
 * below through one TTransfer that lives on Send's stack. ReadBody feeds the request body,
 * WriteBody sends the answer either into the reply or into the call's output file, and ReadHeader
 * keeps the ETag. Progress reports movement and aborts once the stop flag is raised. The curl
 * handle is made once per connection and reset before each request, so options never carry over
 * from one call to the next while open connections stay available for reuse.
 */
#include "remote/s3_request.h"

#include <QCryptographicHash>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace {

void GlobalInitOnce()
{
    // libcurl wants its global set-up before the first handle; it is never undone
    // (the process may hold handles until its end).
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Per-request state that all three callbacks share, valid only while curl_easy_perform runs.
// BodyOffset is how far ReadBody has fed Call->Body. WritingToOutput is decided anew at each
// status line, and only when Call->Output is set.
struct TTransfer {
    const TS3Call* Call = nullptr;
    const std::atomic<bool>* Stop = nullptr;
    TS3Reply* Reply = nullptr;
    qint64 BodyOffset = 0;
    bool WritingToOutput = false;
};

// Copies the next slice of the call body into libcurl's buffer, at most size*count bytes. Once
// BodyOffset reaches the body's size it returns 0, which tells libcurl the upload is complete.
// Example: a 10-byte body read through a 4-byte buffer gives 4, 4, 2, then 0.
size_t ReadBody(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<TTransfer*>(user);
    const QByteArray& body = t->Call->Body;
    const size_t n = std::min(size * count, static_cast<size_t>(body.size() - t->BodyOffset));
    memcpy(buffer, body.constData() + t->BodyOffset, n);
    t->BodyOffset += static_cast<qint64>(n);
    return n;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<TTransfer*>(user);
    const size_t n = size * count;
    // For a successful answer with an output file set, bytes go straight to the file. A short
    // write marks OutputFailed, and returning anything but n makes libcurl end the transfer with a
    // write error.
    if (t->WritingToOutput) {
        if (t->Call->Output->write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            t->Reply->OutputFailed = true;
            return 0;
        }
        return n;
    }
    // Bodies kept in memory are small (listings, errors); a huge one means a
    // server that misbehaves.
    if (t->Reply->Body.size() + static_cast<qint64>(n) > 64 * 1024 * 1024)
        return 0;
    t->Reply->Body.append(data, static_cast<qsizetype>(n));
    return n;
}

// Called once per header line, the status line included. It keeps only the ETag, matched
// case-insensitively, with its surrounding quotes stripped, so ETag: "abc" stores abc. A tag that
// is shorter than two characters or not quoted at both ends is kept as it came.
size_t ReadHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<TTransfer*>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer (after a 100 Continue): decide where its body goes.
        t->Reply->ETag.clear();
        return n;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == "etag") {
        QByteArray tag = line.mid(colon + 1).trimmed();
        if (tag.size() >= 2 && tag.startsWith('"') && tag.endsWith('"'))
            tag = tag.mid(1, tag.size() - 2);
        t->Reply->ETag = tag;
    }
    return n;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which Send reports as
// Stopped. A call with a body reports the upload counters and any other call reports the download
// counters. Totals stay 0 until libcurl knows them.
int Progress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded)
{
    auto* t = static_cast<TTransfer*>(user);
    if (t->Stop->load(std::memory_order_relaxed))
        return 1;
    if (!t->Call->Moved)
        return 0;
    if (t->Call->Body.isEmpty())
        t->Call->Moved(static_cast<qint64>(downloaded), static_cast<qint64>(downloadTotal));
    else
        t->Call->Moved(static_cast<qint64>(uploaded), static_cast<qint64>(uploadTotal));
    return 0;
}

} // namespace

// Percent-encodes the UTF-8 bytes one at a time with upper-case hex digits. Example: "a b/é" with
// keepSlash gives a%20b/%C3%A9, and without keepSlash the slash also becomes %2F.
QByteArray S3UriEncode(const QString& text, bool keepSlash)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_' ||
            u == '.' || u == '~' || (keepSlash && u == '/')) {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

QByteArray Sha256Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// curl_easy_init can fail and leave fCurl null. Send then answers CURLE_FAILED_INIT without trying
// to send.
TS3Connection::TS3Connection(TS3Target target, const std::atomic<bool>& stop) : fTarget(std::move(target)), fStop(stop)
{
    GlobalInitOnce();
    fCurl = curl_easy_init();
}

TS3Connection::~TS3Connection()
{
    if (fCurl)
        curl_easy_cleanup(static_cast<CURL*>(fCurl));
}

TS3Reply TS3Connection::Send(const TS3Call& call)
{
    TS3Reply reply;
    auto* curl = static_cast<CURL*>(fCurl);
    if (!curl) {
        reply.CurlCode = CURLE_FAILED_INIT;
        reply.CurlError = QStringLiteral("libcurl could not start");
        return reply;
    }
    // Clears every option of the previous request while the handle keeps its open connections for
    // reuse.
    curl_easy_reset(curl);

    // Path-style addresses: the bucket is the first path segment, which works
    // with every server and needs no DNS name per bucket.
    QByteArray url = fTarget.Endpoint.toUtf8() + '/' + S3UriEncode(fTarget.Bucket, false) + '/';
    url += S3UriEncode(call.Key, true);
    // libcurl signs the query as written, so it is written canonically:
    // encoded, sorted, each with its '='.
    QList<QByteArray> query;
    for (const auto& [name, value] : call.Query)
        query << S3UriEncode(name, false) + '=' + S3UriEncode(value, false);
    // Sorting the whole name=value strings bytewise orders, for example, list-type=2, max-keys=1,
    // prefix=x exactly like that. A parameter with an empty value is still written as name=.
    std::sort(query.begin(), query.end());
    if (!query.isEmpty())
        url += '?' + query.join('&');

    // libcurl's SigV4 option takes provider1:provider2:region:service, for example
    // aws:amz:us-east-1:s3.
    const QByteArray sigv4 = "aws:amz:" + fTarget.Region.toUtf8() + ":s3";
    const QByteArray user = fTarget.AccessKey.toUtf8();
    const QByteArray secret = fTarget.Secret.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, sigv4.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, secret.constData());
    // Keeps libcurl from using signals for its timeouts, which matters when several threads run
    // transfers at once.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(fTarget.ConnectTimeoutSec));
    // A transfer counts as cut once less than a byte a second moves for the stall time.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(fTarget.StallTimeoutSec));
    // The same limit paces each direction of this one connection separately. A value of 0 leaves
    // both directions unpaced.
    if (fTarget.BandwidthLimit > 0) {
        curl_easy_setopt(curl, CURLOPT_MAX_SEND_SPEED_LARGE, static_cast<curl_off_t>(fTarget.BandwidthLimit));
        curl_easy_setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(fTarget.BandwidthLimit));
    }

    TTransfer transfer;
    transfer.Call = &call;
    transfer.Stop = &fStop;
    transfer.Reply = &reply;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    // Progress callbacks are off by default in libcurl. Turning them on is what lets the stop flag
    // interrupt a transfer that is only waiting on the network.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    curl_slist* headers = nullptr;
    // The payload's own hash is signed, so the server also checks the body arrived whole.
    headers = curl_slist_append(headers, ("x-amz-content-sha256: " + Sha256Hex(call.Body)).constData());
    for (const QByteArray& h : call.Headers)
        headers = curl_slist_append(headers, h.constData());
    // PUT streams Body through ReadBody with its exact length. POST hands the buffer to libcurl,
    // which reads it during perform, so call.Body must stay unchanged until Send returns. HEAD
    // asks for no body. Any other method, such as DELETE, is sent as a custom verb.
    if (call.Method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(call.Body.size()));
    } else if (call.Method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, call.Body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.Body.size()));
        headers = curl_slist_append(headers, "Content-Type: application/xml");
    } else if (call.Method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (call.Method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, call.Method.constData());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    // A GET into a file writes the body there only once the answer is a success.
    if (call.Output) {
        // For this call it replaces ReadHeader with a wrapper that first reads the status code.
        // "HTTP/1.1 200 OK" gives 200/100 = 2, so the body goes to the file. A 100 Continue or a
        // 404 gives 1 or 4, so that answer's body stays in Reply->Body, where an error's XML can
        // be read. The line is then passed to ReadHeader for the ETag.
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
            auto* t = static_cast<TTransfer*>(user);
            const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count));
            if (line.startsWith("HTTP/")) {
                const QList<QByteArray> parts = line.split(' ');
                t->WritingToOutput = parts.size() > 1 && parts[1].toInt() / 100 == 2;
            }
            return ReadHeader(data, size, count, user);
        });
    }

    // libcurl writes its detailed message here. Because the buffer is a local array, the option is
    // unset again before Send returns.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    // Http stays 0 when no answer arrived at all, for example when the connection was refused.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Http);
    reply.CurlCode = code;
    if (code != CURLE_OK)
        reply.CurlError = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    // Set only when libcurl reports a callback abort and the stop flag is actually raised.
    reply.Stopped = code == CURLE_ABORTED_BY_CALLBACK && fStop.load();
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    return reply;
}
