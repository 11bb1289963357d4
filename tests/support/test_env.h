#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A temporary folder for one test. HOME and the XDG folders (config, data,
// cache) point into it for the test's lifetime, so no test ever touches the
// real home folder (XDG_RUNTIME_DIR is its "run" folder, private to the user).
class TestSandbox {
public:
    TestSandbox();
    ~TestSandbox();
    TestSandbox(const TestSandbox&) = delete;
    TestSandbox& operator=(const TestSandbox&) = delete;

    // Absolute path of the sandbox folder, without a trailing separator.
    QString path() const;
    // path() + "/" + relative
    QString file(const QString& relative) const;

    // Writes bytes to a file below the sandbox, creating folders as needed.
    void writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;

private:
    QTemporaryDir fDir;
    QByteArray fOldHome, fOldConfig, fOldData, fOldCache, fOldRuntime;
};

// Everything below folder as listed in this process: relative path, type, size and
// last-write time to the nanosecond, one sorted line per entry. Two equal
// listings mean nothing there was added, removed, rewritten or touched.
QString TreeListingWithTimes(const QString& folder);
