/*
 * Gives each test a temporary folder and points HOME and the XDG config, data, cache and runtime
 * variables into it, putting the old values back when the sandbox is destroyed. The constructor
 * saves each variable before overwriting it; an XDG variable that was unset is kept as a null byte
 * array, which setOrUnset later reads as "remove" rather than "set to empty". The file helpers
 * resolve names against the sandbox root. The tree listings walk a folder inside this process and
 * turn each entry into one text line, so two snapshots taken before and after a step can be
 * compared as strings.
 */
#include "test_env.h"

#include "storage_marker_file.h"

#include "deep_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace {
// A null value stands for a variable that was not set when the sandbox was made, so it is removed
// instead of being set to an empty string.
void setOrUnset(const char* name, const QByteArray& value) {
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}
} // namespace

TestSandbox::TestSandbox()
    : fOldHome(qgetenv("HOME")),
      fOldConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME") ? qgetenv("XDG_CONFIG_HOME") : QByteArray()),
      fOldData(qEnvironmentVariableIsSet("XDG_DATA_HOME") ? qgetenv("XDG_DATA_HOME") : QByteArray()),
      fOldCache(qEnvironmentVariableIsSet("XDG_CACHE_HOME") ? qgetenv("XDG_CACHE_HOME") : QByteArray()),
      fOldRuntime(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") ? qgetenv("XDG_RUNTIME_DIR") : QByteArray()) {
    // Throwing here happens before any variable is overwritten, and a throwing constructor runs no
    // destructor, so the environment is left as it was.
    if (!fDir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    // The folders exist before the variables point at them, so code that reads a variable finds a
    // real folder.
    QDir(fDir.path()).mkpath("home/.config");
    QDir(fDir.path()).mkpath("home/.local/share");
    QDir(fDir.path()).mkpath("home/.cache");
    qputenv("HOME", QFile::encodeName(fDir.path() + "/home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(fDir.path() + "/home/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(fDir.path() + "/home/.local/share"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(fDir.path() + "/home/.cache"));
    // The user's private runtime folder, where the instance channel lives.
    QDir(fDir.path()).mkpath("run");
    // Owner read, write and execute only (0700), as a per-user runtime folder is expected to be.
    QFile::setPermissions(fDir.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fDir.path() + "/run"));
}

TestSandbox::~TestSandbox() {
    // QTemporaryDir removes by whole paths of text: names that are not UTF-8
    // and trees deeper than one system call takes would be left behind.
    RemoveDeepContent(fDir.path());
    setOrUnset("HOME", fOldHome);
    setOrUnset("XDG_CONFIG_HOME", fOldConfig);
    setOrUnset("XDG_DATA_HOME", fOldData);
    setOrUnset("XDG_CACHE_HOME", fOldCache);
    setOrUnset("XDG_RUNTIME_DIR", fOldRuntime);
}

QString TestSandbox::path() const { return fDir.path(); }

QString TestSandbox::file(const QString& relative) const { return fDir.path() + "/" + relative; }

// Missing parent folders are created first; an existing file is truncated. The call throws when
// the file cannot be opened or when fewer bytes were written than given.
void TestSandbox::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString full = file(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray TestSandbox::readFile(const QString& relative) const {
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {

// Each line holds the relative path, a tab and a kind letter: for a link (l) its target follows;
// for a folder (d) or file (f) the size (0 for folders) and the last-write time in nanoseconds
// since the clock's epoch. The first error from any call ends the walk, and the whole result
// becomes a "<cannot list: ...>" text rather than a partial listing.
QString TreeListing(const QString& folder, bool withMarkers) {
    // Listed in this process: a child started from a test whose worker threads
    // have run hides the hand-offs between threads from the race detector.
    namespace fs = std::filesystem;
    const fs::path root(folder.toStdString());
    std::error_code error;
    QStringList lines;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        // symlink_status does not follow links, so a link to a folder is listed as a link and not
        // entered.
        const fs::file_status status = it->symlink_status(error);
        if (error)
            break;
        const QString path = QString::fromStdString(fs::relative(it->path(), root).generic_string());
        if (!withMarkers && it->path().filename() == kStorageMarkerFile)
            continue;
        QString line;
        if (fs::is_symlink(status)) {
            line = path + QStringLiteral("\tl\t") + QString::fromStdString(fs::read_symlink(it->path(), error).string());
        } else {
            const bool folderEntry = fs::is_directory(status);
            // Folders get size 0, since file_size applies only to regular files.
            const auto size = folderEntry ? std::uintmax_t{0} : it->file_size(error);
            const auto written = fs::last_write_time(it->path(), error).time_since_epoch();
            line = path + (folderEntry ? QStringLiteral("\td\t") : QStringLiteral("\tf\t")) + QString::number(size) +
                   QLatin1Char('\t') +
                   QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(written).count());
        }
        if (error)
            break;
        lines << line;
    }
    if (error)
        return QStringLiteral("<cannot list: %1>").arg(QString::fromStdString(error.message()));
    // Sorting keeps the result independent of the order in which the directory is read.
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Leaves out entries named like the storage marker file.
QString TreeListingWithTimes(const QString& folder) { return TreeListing(folder, false); }

QString TreeListingWithTimesAndMarkers(const QString& folder) { return TreeListing(folder, true); }
