#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <stdexcept>

namespace {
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
    if (!fDir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    QDir(fDir.path()).mkpath("home/.config");
    QDir(fDir.path()).mkpath("home/.local/share");
    QDir(fDir.path()).mkpath("home/.cache");
    qputenv("HOME", QFile::encodeName(fDir.path() + "/home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(fDir.path() + "/home/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(fDir.path() + "/home/.local/share"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(fDir.path() + "/home/.cache"));
    // The user's private runtime folder, where the instance channel lives.
    QDir(fDir.path()).mkpath("run");
    QFile::setPermissions(fDir.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fDir.path() + "/run"));
}

TestSandbox::~TestSandbox() {
    setOrUnset("HOME", fOldHome);
    setOrUnset("XDG_CONFIG_HOME", fOldConfig);
    setOrUnset("XDG_DATA_HOME", fOldData);
    setOrUnset("XDG_CACHE_HOME", fOldCache);
    setOrUnset("XDG_RUNTIME_DIR", fOldRuntime);
}

QString TestSandbox::path() const { return fDir.path(); }

QString TestSandbox::file(const QString& relative) const { return fDir.path() + "/" + relative; }

void TestSandbox::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString full = file(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

QByteArray TestSandbox::readFile(const QString& relative) const {
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString TreeListingWithTimes(const QString& folder) {
    QProcess find;
    find.start(QStringLiteral("find"), {folder, QStringLiteral("-mindepth"), QStringLiteral("1"),
                                        QStringLiteral("-printf"), QStringLiteral("%P\\t%y\\t%s\\t%T@\\n")});
    if (!find.waitForFinished(60000) || find.exitCode() != 0)
        return QStringLiteral("<find failed>");
    QStringList lines = QString::fromUtf8(find.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}
