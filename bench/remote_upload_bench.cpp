// Upload speed of the off-site stores against the plain transfer clients, on
// loopback servers started here (OpenSSH's sshd) or by the script (Ceph's S3
// gateway): the same file sent by our store and by OpenSSH's sftp (a put in
// batch mode) or s3cmd put, alternating, each copy checked by its size on the
// server and removed before the next. Prints every time, the medians and
// the ratios (ours / theirs: below 1 is faster). bench/remote_upload_bench.sh
// makes the file and starts the gateway.
//   remote_upload_bench FILE ROUNDS   (NORVANE_S3_INFO names the gateway; unset: SFTP only)

#include "remote/remote_store.h"

#include "s3_test_server.h"
#include "sshd_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Seconds one call took, or a negative number when it failed.
double Timed(const std::function<bool()>& work)
{
    // Measures wall time with the monotonic QElapsedTimer; -1 marks failure because a real elapsed
    // time is never negative, which is what Compare tests for.
    QElapsedTimer clock;
    clock.start();
    const bool ok = work();
    return ok ? static_cast<double>(clock.nsecsElapsed()) / 1e9 : -1.0;
}

// Runs a tool to completion with no timeout, discarding its output and forwarding its errors; true
// only for a normal exit with code 0.
bool RunTool(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    process.write(input);
    // Closing stdin after the input is written lets a tool that reads commands from it, like sftp
    // with "-b -", reach the end of its batch and exit instead of waiting.
    process.closeWriteChannel();
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Takes a copy so sorting leaves the caller's order alone; with an even count it picks the upper
// middle, e.g. {3,1,4,2} sorts to {1,2,3,4} and index 2 gives 3.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The first field of /proc/loadavg, the one-minute load average, printed beside each time to show
// a busy machine; -1 where the file cannot be read.
double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().split(' ').value(0).toDouble() : -1.0;
}

// Alternates ours and theirs for the rounds and prints the medians; false
// when a transfer failed.
bool Compare(const char* what, int rounds, qint64 size, const std::function<bool()>& ours,
             const char* peer, const std::function<bool()>& theirs)
{
    // a collects our times, b the peer's.
    std::vector<double> a, b;
    for (int round = 1; round <= rounds; ++round) {
        // Odd rounds run ours first, even rounds theirs first (round 1 gives {true,false}, round 2
        // {false,true}), so neither side always runs second.
        for (const bool oursFirst : {round % 2 == 1, round % 2 == 0}) {
            const double t = oursFirst ? Timed(ours) : Timed(theirs);
            // The first failed transfer ends the comparison without printing medians.
            if (t < 0) {
                std::printf("%s: %s failed\n", what, oursFirst ? "ours" : peer);
                return false;
            }
            (oursFirst ? a : b).push_back(t);
            // The rate is bytes over 1048576 over seconds, e.g. 1073741824 bytes in 4 s gives
            // 256.0 MiB/s.
            std::printf("round %d  %s %-10s %8.2f s  %7.1f MiB/s  (load %.2f)\n", round, what,
                        oursFirst ? "ours" : peer, t, static_cast<double>(size) / 1048576.0 / t, LoadAverage());
            std::fflush(stdout);
        }
    }
    // Both vectors hold at least one time here, since rounds is at least 1 and any failure has
    // already returned.
    const double ma = Median(a), mb = Median(b);
    std::printf("median  %s  ours %.2f s (%.1f MiB/s)  %s %.2f s (%.1f MiB/s)  ratio ours/%s %.3f\n", what, ma,
                static_cast<double>(size) / 1048576.0 / ma, peer, mb, static_cast<double>(size) / 1048576.0 / mb, peer,
                ma / mb);
    return true;
}

bool SftpRounds(const QString& file, int rounds)
{
    TSshdServer server;
    QString error;
    if (!server.Start(&error)) {
        std::printf("sshd did not start: %s\n", qPrintable(error));
        return false;
    }
    // Without an agent socket, the sftp client can only authenticate with the key file passed to
    // it by -i.
    qunsetenv("SSH_AUTH_SOCK");
    server.InstallClient(QDir::homePath());
    const QString folder = server.Root() + QStringLiteral("/bench/");
    QDir().mkpath(folder);
    const qint64 size = QFileInfo(file).size();
    // Nothing sets this flag, so no upload is asked to stop.
    std::atomic<bool> stop{false};
    const TRemotePlace place = *ParseRemotePlace(server.PlaceText(folder));
    // The sftp command takes its key and known hosts from this folder, under the home folder
    // passed to InstallClient.
    const QString ssh = QDir::homePath() + QStringLiteral("/.ssh/");

    // Removes the copy whether or not its size matched, so each transfer lands in an empty place
    // and a leftover cannot satisfy a later check.
    const auto arrived = [&](const QString& name) {
        const bool whole = QFileInfo(folder + name).size() == size;
        QFile::remove(folder + name);
        return whole;
    };
    // A new store is made on every call, so its making is inside the timed span.
    const auto ours = [&] {
        const auto store = MakeRemoteStore(place, {}, TRemoteOptions{}, stop);
        const TRemoteResult sent = store->Upload(file, QStringLiteral("ours.bin"), {});
        if (!sent.Ok())
            std::printf("ours: %s\n", qPrintable(sent.Reason));
        return sent.Ok() && arrived(QStringLiteral("ours.bin"));
    };
    const auto theirs = [&] {
        // "-F /dev/null" ignores any user configuration, BatchMode forbids prompts and
        // StrictHostKeyChecking rejects an unknown host key, so an authentication problem fails
        // instead of waiting for input.
        const QByteArray batch = "put " + QFile::encodeName(file) + " " + QFile::encodeName(folder) + "sftp.bin\n";
        return RunTool(QStringLiteral("sftp"),
                       {"-q", "-F", "/dev/null", "-b", "-", "-P", QString::number(server.Port()), "-i",
                        ssh + "id_ed25519", "-o", "UserKnownHostsFile=" + ssh + "known_hosts", "-o",
                        "StrictHostKeyChecking=yes", "-o", "BatchMode=yes", server.User() + "@127.0.0.1"},
                       batch) &&
               arrived(QStringLiteral("sftp.bin"));
    };
    return Compare("sftp", rounds, size, ours, "sftp", theirs);
}

bool S3Rounds(const QString& file, int rounds)
{
    TS3TestServer server;
    QString reason;
    // A gateway that cannot be loaded is not an error: the function returns true, so an SFTP-only
    // run can still exit with 0.
    if (!server.Load(reason)) {
        std::printf("S3 skipped: %s\n", qPrintable(reason));
        return true;
    }
    const QString bucket = server.MakeBucket();
    if (bucket.isEmpty()) {
        std::printf("S3: no bucket could be made\n");
        return false;
    }
    const qint64 size = QFileInfo(file).size();
    const QString host = server.Endpoint.mid(server.Endpoint.indexOf(QStringLiteral("://")) + 3);
    const QString config = QDir::homePath() + QStringLiteral("/s3cmd.cfg");
    {
        // The inner block closes the file before s3cmd is started, so the tool reads the whole
        // configuration.
        QFile cfg(config);
        if (!cfg.open(QIODevice::WriteOnly))
            return false;
        cfg.write(QStringLiteral("[default]\naccess_key = %1\nsecret_key = %2\nhost_base = %3\nhost_bucket = %3\n"
                                 "use_https = False\nbucket_location = %4\nsignature_v2 = False\n")
                      .arg(server.AccessKey, server.Secret, host, server.Region)
                      .toUtf8());
    }
    std::atomic<bool> stop{false};
    TRemotePlace place;
    place.Kind = TRemoteKind::rkS3;
    place.Bucket = bucket;
    const auto arrived = [&](const QString& key) {
        QByteArray head;
        server.Curl({"-I", server.Endpoint + "/" + bucket + "/" + key}, &head);
        // Both spellings of the header are checked, since the gateway's reply may use either case.
        const bool whole = head.contains("Content-Length: " + QByteArray::number(size)) ||
                           head.contains("content-length: " + QByteArray::number(size));
        // The object is deleted whatever the check found, keeping the bucket empty for the next
        // transfer.
        server.Curl({"-X", "DELETE", server.Endpoint + "/" + bucket + "/" + key});
        return whole;
    };
    const auto ours = [&] {
        const auto store = MakeRemoteStore(place, server.Credentials(), TRemoteOptions{}, stop);
        const TRemoteResult sent = store->Upload(file, QStringLiteral("ours.bin"), {});
        if (!sent.Ok())
            std::printf("ours: %s\n", qPrintable(sent.Reason));
        return sent.Ok() && arrived(QStringLiteral("ours.bin"));
    };
    const auto theirs = [&] {
        return RunTool(QStringLiteral("s3cmd"),
                       {"-c", config, "--no-progress", "put", file, "s3://" + bucket + "/s3cmd.bin"}) &&
               arrived(QStringLiteral("s3cmd.bin"));
    };
    return Compare("s3", rounds, size, ours, "s3cmd", theirs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: remote_upload_bench FILE [ROUNDS]\n");
        return 2;
    }
    const QString file = QFileInfo(args[1]).absoluteFilePath();
    // A missing, zero or non-numeric round count becomes 1.
    const int rounds = std::max(1, args.value(2, QStringLiteral("1")).toInt());
    const bool sftp = SftpRounds(file, rounds);
    // The S3 rounds run even when the SFTP rounds failed; only the exit code combines both.
    const bool s3 = S3Rounds(file, rounds);
    return sftp && s3 ? 0 : 1;
}
