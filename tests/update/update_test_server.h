#pragma once

#include "qt_app.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

// Certificates made with openssl for the tests' own servers, once per test
// program: a test authority, a server certificate it signed for
// localhost/127.0.0.1, one it signed for another host name, and a
// self-signed one for localhost that nobody trusts.
struct TestCertificates {
    QString CaFile;
    QString LocalCert, LocalKey;
    QString OtherHostCert, OtherHostKey;
    QString UntrustedCert, UntrustedKey;
    QList<QSslCertificate> Ca; // what the client is told to trust

    // Null (with the reason) when openssl is missing or fails.
    static const TestCertificates* Get(QString* reason);
};

// An HTTPS server on 127.0.0.1 (tests/update/https_test_server.py) serving
// the files of its own folder; killed when the object goes.
class HttpsTestServer {
public:
    // Starts with the given certificate and key; check Started().
    HttpsTestServer(const QString& cert, const QString& key);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    bool Started() const { return fPort > 0; }
    QString StartError() const { return fError; }
    quint16 Port() const { return fPort; }
    // "https://127.0.0.1:<port>" + path.
    QString Url(const QString& path) const;

    // A file the server serves under /files/NAME and the other paths.
    void Put(const QString& name, const QByteArray& bytes) const;
    // One line per request so far: path, tab, user agent.
    QStringList Requests() const;

private:
    QTemporaryDir fDir;
    QProcess fProcess;
    quint16 fPort = 0;
    QString fError;
};

// The test certificates and a server for localhost with them; false, with
// the reason, when either cannot be had (the test then skips).
bool StartLocalTestServer(const TestCertificates*& certificates, std::unique_ptr<HttpsTestServer>& server,
                          std::string& reason);

// A python3 that runs outside the tests' sandboxed home; empty when none.
QString Python3();

// A port on 127.0.0.1 that nothing listens on.
quint16 ClosedLocalPort();

