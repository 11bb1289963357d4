/*
 * Carries out import and delete either on the settings this process has loaded, saving what
 * changed before anything is printed, or by handing an encoded request to the running instance
 * that holds the data folder. ReadImportFile supplies the bytes for both paths, from a named file
 * or from standard input. The exit status comes from the command's answer, and becomes an error
 * when saving fails or a forwarded import is too large.
 */
#include "cli/cli_changes.h"

#include "app/app_context.h"
#include "app/instance_record.h"
#include "app/tool_commands.h"
#include "cli/cli_serve.h"

#include <QEventLoop>
#include <QFile>

namespace {

// Prints the answer, with what it changed written first.
int Finish(TAppContext& context, TToolAnswer answer, QTextStream& out, QTextStream& err) {
    // A nested event loop blocks until WriteWaitingRequests calls back, so the printed status
    // shows whether the changes were written; a failed write turns even a successful answer into
    // an error exit with NotSavedText appended.
    if (answer.Changed) {
        QEventLoop loop;
        bool written = false;
        WriteWaitingRequests(context, &loop, [&loop, &written](bool ok) {
            written = ok;
            loop.quit();
        });
        loop.exec();
        if (!written) {
            answer.Status = kToolExitError;
            answer.Err += NotSavedText(context);
        }
    }
    out << answer.Out;
    err << answer.Err;
    return answer.Status;
}

const QString kNothingChanged = QStringLiteral("does not take the command; nothing was changed");

} // namespace

std::optional<QByteArray> ReadImportFile(const QString& path, QString& error) {
    QFile file;
    // The comma expression sets the file name before opening it; "-" instead opens the process's
    // standard input.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // Opening can succeed while reading fails, so the device error is checked again after readAll.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

int CommandImport(TAppContext& context, const QByteArray& file, const QString& name, QTextStream& out,
                  QTextStream& err) {
    return Finish(context, ImportCommand(context, file, name), out, err);
}

int CommandDelete(TAppContext& context, const QStringList& uids, QTextStream& out, QTextStream& err) {
    return Finish(context, DeleteCommand(context, uids), out, err);
}

int ForwardImport(const QString& dataFolder, const QByteArray& file, const QString& name, QTextStream& out,
                  QTextStream& err) {
    const QByteArray text = EncodeImportRequest(file, name);
    // The limit is exclusive: a request exactly kInstanceRecordMaxData bytes long is refused as
    // well.
    if (text.size() >= static_cast<qsizetype>(kInstanceRecordMaxData)) {
        err << "norvane-backup-cli: " << name << " is too large to hand to the running instance; nothing was changed\n";
        return kToolExitError;
    }
    return ForwardToHolder(dataFolder, {kInstanceCliImport, text}, kNothingChanged, {}, out, err);
}

int ForwardDelete(const QString& dataFolder, const QStringList& uids, QTextStream& out, QTextStream& err) {
    return ForwardToHolder(dataFolder, {kInstanceCliDelete, EncodeDeleteRequest(uids)}, kNothingChanged, {}, out,
                           err);
}
