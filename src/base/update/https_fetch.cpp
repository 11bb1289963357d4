/*
 * Performs one https GET on the main thread through Qt's network manager, passing the body to the
 * caller's sink piece by piece and reporting one outcome. Start creates the object and queues
 * Begin, which checks the address, arms the optional deadline and wires the reply's signals.
 * Redirect, metadata, read and deadline handlers report problems through Fail, which keeps the
 * first reason and aborts the reply so that OnFinished reports it. End and Abort both go through
 * Release, which marks the fetch ended once and schedules deletion of the reply and the object
 * itself, so done runs at most once.
 */
#include "update/https_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

// How much Qt may hold for us between two reads.
constexpr qint64 kReadBufferBytes = 256 * 1024;

QNetworkRequest MakeRequest(const THttpsFetch::TRequest& request) {
    QNetworkRequest r(request.Url);
    r.setHeader(QNetworkRequest::UserAgentHeader, request.UserAgent);
    // The bytes as the server stores them: sizes and digests are of those.
    r.setRawHeader("Accept-Encoding", "identity");
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // With this policy Qt waits for redirectAllowed, which OnRedirected emits only for an https
    // target with a host.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    r.setMaximumRedirectsAllowed(request.Net.MaxRedirects);
    // A reply that receives nothing for this long is aborted by Qt, and OnFinished sees that as
    // OperationCanceledError.
    r.setTransferTimeout(request.Net.StallTimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    if (!request.Net.ExtraCaCertificates.isEmpty())
        tls.addCaCertificates(request.Net.ExtraCaCertificates);
    r.setSslConfiguration(tls);
    return r;
}

} // namespace

QString HttpsAddressProblem(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("\"%1\" is not a valid address").arg(url.toString());
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("\"%1\" is not an https address").arg(url.toString());
    return {};
}

THttpsFetch::THttpsFetch(QNetworkAccessManager& network, TRequest request)
    : QObject(&network), fNetwork(network), fRequest(std::move(request)) {
    fDeadline.setSingleShot(true);
    // Before Begin has made a reply, Fail ends the fetch directly; afterwards it aborts the
    // running reply.
    connect(&fDeadline, &QTimer::timeout, this, [this] { Fail(QStringLiteral("the server took too long")); });
}

QPointer<THttpsFetch> THttpsFetch::Start(QNetworkAccessManager& network, TRequest request) {
    auto* fetch = new THttpsFetch(network, std::move(request));
    QPointer<THttpsFetch> guard(fetch);
    // The caller hears the outcome from the event loop in every case, so that
    // it has finished its own start before the end arrives.
    QMetaObject::invokeMethod(fetch, [fetch] { fetch->Begin(); }, Qt::QueuedConnection);
    return guard;
}

void THttpsFetch::Begin() {
    // Abort may have run between Start and this queued call, and then nothing is fetched.
    if (fEnded)
        return;
    if (const QString problem = HttpsAddressProblem(fRequest.Url); !problem.isEmpty()) {
        End(problem);
        return;
    }
    // A DeadlineMs of 0 or less leaves the timer stopped, so only the stall timeout limits the
    // transfer.
    if (fRequest.Net.DeadlineMs > 0)
        fDeadline.start(fRequest.Net.DeadlineMs);
    fReply = fNetwork.get(MakeRequest(fRequest));
    // Bounds what Qt buffers between reads; OnReadyRead drains it with readAll on each signal.
    fReply->setReadBufferSize(kReadBufferBytes);
    connect(fReply, &QNetworkReply::redirected, this, &THttpsFetch::OnRedirected);
    connect(fReply, &QNetworkReply::metaDataChanged, this, &THttpsFetch::OnMetaData);
    connect(fReply, &QNetworkReply::readyRead, this, &THttpsFetch::OnReadyRead);
    connect(fReply, &QNetworkReply::finished, this, &THttpsFetch::OnFinished);
}

void THttpsFetch::OnRedirected(const QUrl& url) {
    if (const QString problem = HttpsAddressProblem(url); !problem.isEmpty()) {
        Fail(QStringLiteral("redirected to %1").arg(problem));
        return;
    }
    emit fReply->redirectAllowed();
}

void THttpsFetch::OnMetaData() {
    if (!fReply || fEnded || !fRequest.CheckLength)
        return;
    const QVariant length = fReply->header(QNetworkRequest::ContentLengthHeader);
    // Redirects carry their own (short) bodies; only the final answer counts.
    const int status = fReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without a Content-Length nothing is checked here, and the sink alone bounds the body.
    if (!length.isValid() || status != 200)
        return;
    QString reason;
    // A refused length aborts the reply before any of the body reaches the sink.
    if (!fRequest.CheckLength(length.toLongLong(), reason))
        Fail(reason);
}

void THttpsFetch::OnReadyRead() {
    if (!fReply || fEnded || !fReply->isOpen())
        return;
    // Error pages are not the body asked for; the end reports their status.
    const int status = fReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        // Skipping drains the error page so that the read buffer does not fill while waiting for
        // the end.
        fReply->skip(fReply->bytesAvailable());
        return;
    }
    const QByteArray chunk = fReply->readAll();
    QString reason;
    // Empty reads never reach the sink, and without a sink the body is read and dropped.
    if (!chunk.isEmpty() && fRequest.Sink && !fRequest.Sink(chunk, reason))
        Fail(reason);
}

void THttpsFetch::OnFinished() {
    if (fEnded || !fReply)
        return;
    if (!fFailure.isEmpty()) {
        End(fFailure);
        return;
    }
    // Bytes still buffered when the reply finished are delivered here; a sink refusal then ends
    // the fetch at once, because the reply no longer runs.
    OnReadyRead();
    if (fEnded)
        return;
    if (!fFailure.isEmpty()) {
        End(fFailure);
        return;
    }
    if (fReply->error() == QNetworkReply::OperationCanceledError) {
        // Nobody here aborted it: the transfer timeout did.
        End(QStringLiteral("the server sent nothing for %1 seconds").arg(fRequest.Net.StallTimeoutMs / 1000.0));
        return;
    }
    if (fReply->error() != QNetworkReply::NoError) {
        End(fReply->errorString());
        return;
    }
    const int status = fReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 404 gives "status 404"; a reply that carried no status at all reports 0.
    if (status != 200) {
        End(QStringLiteral("the server answered with status %1").arg(status));
        return;
    }
    End({});
}

void THttpsFetch::Fail(const QString& reason) {
    // Only the first reason is kept, so a later failure cannot replace the one that started the
    // abort.
    if (fEnded || !fFailure.isEmpty())
        return;
    fFailure = reason;
    // Aborting finishes the reply at once; OnFinished then reports the reason.
    if (fReply && fReply->isRunning())
        fReply->abort();
    else
        End(reason);
}

void THttpsFetch::End(const QString& error) {
    if (!Release(false))
        return;
    // Moved out before the call, and after Release, so a done that starts another fetch or calls
    // Abort cannot run it again.
    const TDone done = std::move(fRequest.Done);
    if (done)
        done(error);
}

void THttpsFetch::Abort() { Release(true); }

bool THttpsFetch::Release(bool abortReply) {
    if (fEnded)
        return false;
    fEnded = true;
    fDeadline.stop();
    if (fReply) {
        // Disconnecting first keeps late signals of the reply, including finished after an abort,
        // from reaching this object.
        fReply->disconnect(this);
        if (abortReply)
            fReply->abort();
        fReply->deleteLater();
    }
    deleteLater();
    return true;
}
