#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// How the update check reaches its server.
struct TUpdateNetSettings {
    // Trusted in addition to the system's certificate authorities. Only tests
    // set it, for a certificate made for their own server; verification itself
    // is never turned off.
    QList<QSslCertificate> ExtraCaCertificates;
    // A transfer that receives nothing for this long fails.
    int StallTimeoutMs = 30000;
    // A fetch that has not ended after this long fails; 0: no limit (downloads
    // of large installers over slow lines).
    int DeadlineMs = 0;
    int MaxRedirects = 5;
};

// One GET of an https address: the certificate is always verified, a
// redirect is followed only to another https address, and the body reaches
// the caller chunk by chunk so that it can bound what it takes. Main thread;
// the object deletes itself once it has ended.
class THttpsFetch : public QObject {
    Q_OBJECT
public:
    // Called with each piece of the body; false stops the fetch with the given reason.
    using TChunkSink = std::function<bool(const QByteArray& chunk, QString& reason)>;
    // Called once at the end, unless the fetch was aborted: empty error on success.
    using TDone = std::function<void(const QString& error)>;
    // Called with the announced body length (Content-Length) when the server
    // names one; false stops the fetch with the given reason.
    using TLengthCheck = std::function<bool(qint64 length, QString& reason)>;

    struct TRequest {
        QUrl Url;
        QByteArray UserAgent;
        TUpdateNetSettings Net;
        TLengthCheck CheckLength;
        TChunkSink Sink;
        TDone Done;
    };

    // Starts the fetch; done comes later, from the event loop, even for an
    // address that is refused at once.
    static QPointer<THttpsFetch> Start(QNetworkAccessManager& network, TRequest request);

    // Ends the fetch without calling done.
    void Abort();

private:
    THttpsFetch(QNetworkAccessManager& network, TRequest request);
    void Begin();
    void OnRedirected(const QUrl& url);
    void OnMetaData();
    void OnReadyRead();
    void OnFinished();
    void Fail(const QString& reason);
    void End(const QString& error);
    // Marks the fetch ended and lets go of the reply and itself; false when it had ended already.
    bool Release(bool abortReply);

    QNetworkAccessManager& fNetwork;
    TRequest fRequest;
    QPointer<QNetworkReply> fReply;
    QTimer fDeadline;
    QString fFailure;
    bool fEnded = false;
};

// The reason an address may not be fetched (empty when it may): only https
// addresses with a host are.
QString HttpsAddressProblem(const QUrl& url);
