/*
 * Runs OpenSSH's sshd for tests. Start makes three ed25519 keys in a temporary folder (the host's,
 * an authorised client's, and a stranger's the server never learns), records the host fingerprint,
 * writes authorized_keys and a config, then launches /usr/sbin/sshd on a loopback port and waits
 * for its banner. InstallClient and ForeignKnownHostsLine copy those keys into a client's HOME.
 * CutConnections finds the forked sessions through /proc and kills them; Stop does this before
 * ending the daemon. TSuiteSshd::Start keeps the server only when its Start succeeded.
 */
#include "sshd_server.h"

#include <QDir>
#include <gtest/gtest.h>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <map>
#include <vector>

namespace {

bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // A timeout, a crash or a nonzero exit counts as failure; output is read only after success.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}

bool MakeKey(const QString& file)
{
    // Old files go first, because ssh-keygen stops to ask before overwriting an existing key.
    QFile::remove(file);
    QFile::remove(file + QStringLiteral(".pub"));
    // An empty -N argument gives a key without a passphrase, so no prompt is needed.
    return Run(QStringLiteral("ssh-keygen"),
               {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), QString(),
                QStringLiteral("-C"), QStringLiteral("norvane-test"), QStringLiteral("-f"), file});
}

QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& file, const QByteArray& bytes, QFile::Permissions permissions)
{
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    f.close();
    // Permissions are set after writing, so the copied private keys end up readable by their owner
    // only.
    f.setPermissions(permissions);
}

int FreePort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; the probe closes it on return, so the port is only
    // likely to stay free. Gives 0 when listening fails.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool Answers(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    // The short connect wait keeps each poll of Start's loop quick.
    if (!socket.waitForConnected(200))
        return false;
    // sshd greets first: a banner means it is ready for handshakes.
    return socket.waitForReadyRead(2000) && socket.readAll().startsWith("SSH-");
}

// Every process below `root`, read from /proc.
std::vector<pid_t> Descendants(pid_t root)
{
    // Parent pid to child pid, for every process listed in /proc.
    std::multimap<pid_t, pid_t> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
        // The command name sits in parentheses and may hold spaces or ')', so fields are taken
        // after the last ')'. For "812 (sshd: u) S 800 ..." the rest reads "S 800 ...", and
        // fields[1] is the parent 800.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1)
            children.emplace(fields[1].toInt(), pid);
    }
    std::vector<pid_t> found;
    // A depth-first walk with a stack; root itself is not in the result.
    std::vector<pid_t> queue{root};
    while (!queue.empty()) {
        const pid_t parent = queue.back();
        queue.pop_back();
        const auto [begin, end] = children.equal_range(parent);
        for (auto it = begin; it != end; ++it) {
            found.push_back(it->second);
            queue.push_back(it->second);
        }
    }
    return found;
}

} // namespace

TSshdServer::~TSshdServer()
{
    Stop();
}

bool TSshdServer::Start(QString* error)
{
    if (!fDir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const passwd* account = getpwuid(getuid());
    // Empty when the account has no passwd entry.
    fUser = account ? QString::fromLocal8Bit(account->pw_name) : QString();
    QDir().mkpath(Root());
    if (!MakeKey(Path(QStringLiteral("host_ed25519"))) || !MakeKey(Path(QStringLiteral("client_ed25519")))
        || !MakeKey(Path(QStringLiteral("stranger_ed25519")))) {
        *error = QStringLiteral("ssh-keygen failed");
        return false;
    }
    QString listing;
    if (!Run(QStringLiteral("ssh-keygen"),
             {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"), QStringLiteral("-f"),
              Path(QStringLiteral("host_ed25519.pub"))},
             &listing)) {
        *error = QStringLiteral("ssh-keygen -l failed");
        return false;
    }
    // ssh-keygen -l prints the bit count, the fingerprint and then the comment, so the second
    // space-separated field is the "SHA256:..." fingerprint.
    fFingerprint = listing.section(u' ', 1, 1);
    WriteAll(Path(QStringLiteral("authorized_keys")), ReadAll(Path(QStringLiteral("client_ed25519.pub"))),
             QFile::ReadOwner | QFile::WriteOwner);
    // As root, sshd wants its privilege separation folder.
    if (getuid() == 0)
        QDir().mkpath(QStringLiteral("/run/sshd"));
    // Another program may take the probed port before sshd binds it, so up to five ports are
    // tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        fPort = FreePort();
        // StrictModes no keeps sshd from rejecting the temporary folder's owners and modes;
        // MaxStartups 100 lets many unauthenticated connections arrive at once.
        const QString config = QStringLiteral(
                                   "Port %1\nListenAddress 127.0.0.1\nHostKey %2\nPidFile %3\nAuthorizedKeysFile %4\n"
                                   "StrictModes no\nUsePAM no\nPermitRootLogin prohibit-password\n"
                                   "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                                   "Subsystem sftp internal-sftp\nLogLevel ERROR\nMaxStartups 100\n")
                                   .arg(fPort)
                                   .arg(Path(QStringLiteral("host_ed25519")), Path(QStringLiteral("sshd.pid")),
                                        Path(QStringLiteral("authorized_keys")));
        WriteAll(Path(QStringLiteral("sshd_config")), config.toUtf8(), QFile::ReadOwner | QFile::WriteOwner);
        fProcess = std::make_unique<QProcess>();
        // The server logs to its own file; it must not hold the test's output,
        // or a test that dies before stopping it would keep ctest waiting.
        fProcess->setStandardOutputFile(QProcess::nullDevice());
        fProcess->setStandardErrorFile(QProcess::nullDevice());
        // -D keeps sshd in the foreground, so this QProcess is the daemon itself and its children
        // are the sessions.
        fProcess->start(QStringLiteral("/usr/sbin/sshd"),
                        {QStringLiteral("-D"), QStringLiteral("-E"), Path(QStringLiteral("sshd.log")), QStringLiteral("-f"),
                         Path(QStringLiteral("sshd_config"))});
        if (!fProcess->waitForStarted(5000)) {
            *error = QStringLiteral("/usr/sbin/sshd does not start: ") + fProcess->errorString();
            return false;
        }
        // Up to 100 polls of about 50 ms; leaves early when sshd exits, for example because the
        // port was taken.
        for (int wait = 0; wait < 100 && fProcess->state() == QProcess::Running; ++wait) {
            if (Answers(fPort))
                return true;
            QThread::msleep(50);
        }
        // Clears this attempt's process before the next port is tried.
        Stop();
    }
    *error = QStringLiteral("sshd did not answer on a loopback port");
    return false;
}

void TSshdServer::Stop()
{
    if (!fProcess)
        return;
    // Sessions are found through their parent link, so they are killed while the daemon still
    // lives.
    CutConnections();
    fProcess->terminate();
    if (!fProcess->waitForFinished(5000)) {
        fProcess->kill();
        fProcess->waitForFinished(5000);
    }
    // Resetting makes a second Stop, such as the destructor's, return at once.
    fProcess.reset();
}

QString TSshdServer::PlaceText(const QString& folder) const
{
    QString path = folder.endsWith(u'/') ? folder : folder + u'/';
    return QStringLiteral("sftp://%1@127.0.0.1:%2%3").arg(fUser).arg(fPort).arg(path);
}

void TSshdServer::InstallClient(const QString& home, bool authorisedKey, bool knownHost) const
{
    const QString ssh = home + QStringLiteral("/.ssh");
    QDir().mkpath(ssh);
    const QString key = authorisedKey ? QStringLiteral("client_ed25519") : QStringLiteral("stranger_ed25519");
    WriteAll(ssh + QStringLiteral("/id_ed25519"), ReadAll(Path(key)), QFile::ReadOwner | QFile::WriteOwner);
    WriteAll(ssh + QStringLiteral("/id_ed25519.pub"), ReadAll(Path(key + QStringLiteral(".pub"))),
             QFile::ReadOwner | QFile::WriteOwner);
    // Removed every time, so knownHost false leaves no entry from an earlier test.
    QFile::remove(ssh + QStringLiteral("/known_hosts"));
    if (knownHost) {
        const QByteArray hostKey = ReadAll(Path(QStringLiteral("host_ed25519.pub"))).trimmed();
        // A .pub file reads "type key comment"; the text before its last space keeps type and key.
        // The "[host]:port" form names a non-default port.
        const QByteArray typeAndKey = hostKey.left(hostKey.lastIndexOf(' '));
        WriteAll(ssh + QStringLiteral("/known_hosts"),
                 QStringLiteral("[127.0.0.1]:%1 ").arg(fPort).toUtf8() + typeAndKey + '\n',
                 QFile::ReadOwner | QFile::WriteOwner);
    }
}

QString TSshdServer::ForeignKnownHostsLine() const
{
    const QByteArray other = ReadAll(Path(QStringLiteral("stranger_ed25519.pub"))).trimmed();
    // The stranger's key under this server's address, so a client holding this line sees a
    // different host key.
    return QStringLiteral("[127.0.0.1]:%1 ").arg(fPort) + QString::fromUtf8(other.left(other.lastIndexOf(' ')));
}

void TSshdServer::CutConnections() const
{
    if (!fProcess || fProcess->processId() <= 0)
        return;
    for (const pid_t pid : Descendants(static_cast<pid_t>(fProcess->processId())))
        ::kill(pid, SIGKILL);
}

QString TSshdServer::FreshTestFolder() const
{
    // Named after the running GoogleTest test, so it must be called inside one; its old contents
    // are removed, so each run starts empty.
    const QString folder =
        Root() + u'/' + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) + u'/';
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

void TSuiteSshd::Start()
{
    // A new server for each suite; on failure the pointer is cleared and fError keeps the reason.
    fServer = std::make_unique<TSshdServer>();
    fError.clear();
    if (!fServer->Start(&fError))
        fServer.reset();
}
