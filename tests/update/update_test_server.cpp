/*
 * Makes the tests' certificates once per program with the openssl command line, in a temporary
 * folder that lives until the program exits. The folder holds a test authority, two certificates
 * it signs, and a self-signed one. HttpsTestServer runs the Python server script as a child
 * process and learns its port from a "PORT n" line on standard output. Tests then exchange files
 * and requests with the server through its folder: Put writes into root/, and Requests reads its
 * request log. Started() is false until the port line has been read.
 */
#include "update_test_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

namespace {

const char* const kServerScript = NORVANE_UPDATE_TEST_SERVER;

// Output is merged, so the reason carries openssl's messages from both channels. Failing to start,
// running past 60 s, crashing or exiting non-zero all count as failure.
bool RunOpenssl(const QStringList& arguments, const QString& folder, QString* reason) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *reason = QStringLiteral("openssl %1 failed: %2 %3")
                      .arg(arguments.join(QLatin1Char(' ')), process.errorString(),
                           QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    // True only when the open succeeds and every byte is written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Arguments for a new P-256 EC key written unencrypted (-nodes) to the key file.
QStringList NewKey(const QString& key) {
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key};
}

// A server certificate for the names, signed by the test authority.
bool MakeSigned(const QString& folder, const QString& base, const QString& names, QString* reason) {
    // Runs in three steps: a key and request, an extension file with the names, then signing with
    // ca.pem/ca.key for 2 days. -CAcreateserial creates the serial file on first use. All paths
    // are relative to folder, which RunOpenssl makes the working directory.
    QStringList request = {QStringLiteral("req")};
    request << NewKey(base + QStringLiteral(".key"))
            << QStringList{QStringLiteral("-out"), base + QStringLiteral(".csr"), QStringLiteral("-subj"),
                           QStringLiteral("/CN=") + base};
    if (!RunOpenssl(request, folder, reason))
        return false;
    const QString extensions = base + QStringLiteral(".ext");
    if (!WriteText(QDir(folder).filePath(extensions),
                   "subjectAltName=" + names.toLatin1() +
                       "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n")) {
        *reason = QStringLiteral("cannot write %1").arg(extensions);
        return false;
    }
    return RunOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                       base + QStringLiteral(".csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                       QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), extensions,
                       QStringLiteral("-out"), base + QStringLiteral(".pem")},
                      folder, reason);
}

struct CertificateStore {
    QTemporaryDir dir;
    TestCertificates certificates;
    QString error;
    bool ok = false;

    // The temporary folder is a member so the certificate paths stay valid as long as the store.
    // ok becomes true only after every step succeeds.
    CertificateStore() {
        if (!dir.isValid()) {
            error = QStringLiteral("no temporary folder");
            return;
        }
        const QString folder = dir.path();
        QStringList ca = {QStringLiteral("req"), QStringLiteral("-x509")};
        ca << NewKey(QStringLiteral("ca.key"))
           << QStringList{QStringLiteral("-out"),    QStringLiteral("ca.pem"),
                          QStringLiteral("-days"),   QStringLiteral("2"),
                          QStringLiteral("-subj"),   QStringLiteral("/CN=Norvane update test authority"),
                          QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                          QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")};
        QStringList untrusted = {QStringLiteral("req"), QStringLiteral("-x509")};
        untrusted << NewKey(QStringLiteral("untrusted.key"))
                  << QStringList{QStringLiteral("-out"), QStringLiteral("untrusted.pem"), QStringLiteral("-days"),
                                 QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                                 QStringLiteral("-addext"),
                                 QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")};
        // The authority must be made first, because MakeSigned signs with its files.
        // Short-circuiting leaves the first failure's reason in error.
        if (!RunOpenssl(ca, folder, &error) ||
            !MakeSigned(folder, QStringLiteral("local"), QStringLiteral("DNS:localhost,IP:127.0.0.1"), &error) ||
            !MakeSigned(folder, QStringLiteral("other"), QStringLiteral("DNS:other.example"), &error) ||
            !RunOpenssl(untrusted, folder, &error))
            return;
        const QDir d(folder);
        certificates.CaFile = d.filePath(QStringLiteral("ca.pem"));
        certificates.LocalCert = d.filePath(QStringLiteral("local.pem"));
        certificates.LocalKey = d.filePath(QStringLiteral("local.key"));
        certificates.OtherHostCert = d.filePath(QStringLiteral("other.pem"));
        certificates.OtherHostKey = d.filePath(QStringLiteral("other.key"));
        certificates.UntrustedCert = d.filePath(QStringLiteral("untrusted.pem"));
        certificates.UntrustedKey = d.filePath(QStringLiteral("untrusted.key"));
        // Qt must also be able to parse the authority's certificate, since clients trust Ca, not
        // CaFile.
        certificates.Ca = QSslCertificate::fromPath(certificates.CaFile);
        if (certificates.Ca.isEmpty()) {
            error = QStringLiteral("Qt cannot read the test authority's certificate");
            return;
        }
        ok = true;
    }
};

} // namespace

const TestCertificates* TestCertificates::Get(QString* reason) {
    // The store is built on the first call only. A failure is kept and returned on every later
    // call without retrying.
    static CertificateStore store;
    if (!store.ok) {
        if (reason)
            *reason = store.error;
        return nullptr;
    }
    return &store.certificates;
}

bool StartLocalTestServer(const TestCertificates*& certificates, std::unique_ptr<HttpsTestServer>& server,
                          std::string& reason) {
    QString why;
    certificates = TestCertificates::Get(&why);
    if (!certificates) {
        reason = "no test certificates: " + why.toStdString();
        return false;
    }
    server = std::make_unique<HttpsTestServer>(certificates->LocalCert, certificates->LocalKey);
    if (!server->Started()) {
        reason = server->StartError().toStdString();
        return false;
    }
    return true;
}

QString Python3() {
    // The system's own first: a per-user interpreter manager may depend on
    // the home folder, which the tests replace.
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

HttpsTestServer::HttpsTestServer(const QString& cert, const QString& key) {
    const QString python = Python3();
    if (python.isEmpty() || !fDir.isValid()) {
        fError = QStringLiteral("python3 is missing");
        return;
    }
    QDir().mkpath(fDir.filePath(QStringLiteral("root")));
    // Standard error goes straight to the test's output, so standard output carries only the port
    // line.
    fProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fProcess.start(python, {QString::fromUtf8(kServerScript), QStringLiteral("--cert"), cert, QStringLiteral("--key"),
                            key, QStringLiteral("--root"), fDir.filePath(QStringLiteral("root")),
                            QStringLiteral("--log"), fDir.filePath(QStringLiteral("requests.log"))});
    const QDeadlineTimer deadline(20000);
    QByteArray output;
    // Reads in 200 ms slices until a newline arrives, 20 s pass, or the process has exited. For
    // example "PORT 43125\n" gives fPort 43125. Any other output leaves fPort at 0 and records it
    // in fError.
    while (!deadline.hasExpired() && !output.contains('\n')) {
        if (!fProcess.waitForReadyRead(200) && fProcess.state() == QProcess::NotRunning)
            break;
        output += fProcess.readAllStandardOutput();
    }
    const QByteArray line = output.trimmed();
    if (line.startsWith("PORT "))
        fPort = static_cast<quint16>(line.mid(5).toUInt());
    else
        fError = QStringLiteral("the test server did not start: %1").arg(QString::fromLocal8Bit(output));
}

HttpsTestServer::~HttpsTestServer() {
    // The process is killed in the destructor body, before any member is destroyed, so it stops
    // before its temporary folder is removed.
    if (fProcess.state() != QProcess::NotRunning) {
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }
}

QString HttpsTestServer::Url(const QString& path) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(fPort).arg(path);
}

void HttpsTestServer::Put(const QString& name, const QByteArray& bytes) const {
    // Truncate replaces earlier contents, which the retry test relies on when it swaps a short
    // file for the full one.
    QFile file(fDir.filePath(QStringLiteral("root/") + name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QStringList HttpsTestServer::Requests() const {
    QFile log(fDir.filePath(QStringLiteral("requests.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // No log yet gives an empty list. SkipEmptyParts drops the empty piece after the final
    // newline.
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

quint16 ClosedLocalPort() {
    // Listening on port 0 gets a free port from the system; after close, nothing listens there. 1
    // is returned if binding fails.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

