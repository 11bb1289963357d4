/*
 * Carries out the command-line tool's version listing, its search, and its restores of a profile's
 * backup versions. A restore request travels as compact JSON with byte paths in Base64 and is
 * decoded back into the same arguments on the receiving side. Listing and search run at once and
 * return their text. TRestoreCommand checks the arguments, marks the profile as restoring in the
 * task queue, runs the restore on a worker that fills atomic progress counters, and calls done on
 * the main thread, where RestoreAnswer turns the report into an exit status and output.
 */
#include "app/restore_commands.h"

#include "app/app_context.h"
#include "app/run_report.h"
#include "os/trash.h"
#include "profiles/backup_profile.h"
#include "profiles/task_queue.h"
#include "restore/profile_versions.h"
#include "restore/version_find.h"
#include "restore/version_tree.h"
#include "util/main_thread.h"
#include "util/native_path.h"
#include "util/text_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>

#include <optional>

namespace {

QString DateText(const QDateTime& date) { return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

TToolAnswer Usage(const QString& text) {
    TToolAnswer answer;
    answer.Status = kToolExitUsage;
    answer.Err = text + QLatin1Char('\n');
    return answer;
}

// answer is left untouched when the profile is found, so callers test the returned pointer, not
// the answer.
TLumo_BackupProfile* ProfileOf(TAppContext& context, const QString& uid, TToolAnswer& answer) {
    TLumo_BackupProfile* profile = context.FindProfileByUID(uid);
    if (!profile)
        answer = Usage(QStringLiteral("unknown profile UID: %1").arg(uid));
    return profile;
}

std::vector<TRestoreVersion> VersionsOf(const TLumo_BackupProfile& profile, TVersionTreeCache& cache) {
    return ListProfileVersions(profile, cache, os::TrashFolders());
}

// The versions of the profile named by uid, for the commands that only read
// them; none, with answer holding the usage error, when no profile has that UID.
std::optional<std::vector<TRestoreVersion>> VersionsOfUid(TAppContext& context, const QString& uid,
                                                          TVersionTreeCache& cache, TToolAnswer& answer) {
    const TLumo_BackupProfile* profile = ProfileOf(context, uid, answer);
    if (!profile)
        return std::nullopt;
    return VersionsOf(*profile, cache);
}

QString Base64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }
QByteArray FromBase64(const QJsonValue& value) { return QByteArray::fromBase64(value.toString().toLatin1()); }

} // namespace

// Paths and the target are raw bytes that need not be valid UTF-8, so they go into the JSON as
// Base64 rather than as plain strings.
QByteArray EncodeRestoreRequest(const TRestoreCommandArgs& args, bool progress) {
    QJsonArray paths;
    for (const QByteArray& path : args.Paths)
        paths.append(Base64(path));
    const QJsonObject object{{QStringLiteral("uid"), args.Uid},
                             {QStringLiteral("version"), args.Version},
                             {QStringLiteral("to"), Base64(args.To)},
                             {QStringLiteral("existing"), args.Existing},
                             {QStringLiteral("dryRun"), args.DryRun},
                             {QStringLiteral("paths"), paths},
                             {QStringLiteral("progress"), progress}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Missing keys fall back to empty strings, false or no paths; only a document that is not an
// object, or one without a uid, is refused. Paths are cleared first, so decoding into arguments
// that were used before does not append to the old paths.
bool DecodeRestoreRequest(const QByteArray& text, TRestoreCommandArgs& args, bool& progress) {
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    args.Uid = object.value(QStringLiteral("uid")).toString();
    args.Version = object.value(QStringLiteral("version")).toString();
    args.To = FromBase64(object.value(QStringLiteral("to")));
    args.Existing = object.value(QStringLiteral("existing")).toString();
    args.DryRun = object.value(QStringLiteral("dryRun")).toBool();
    args.Paths.clear();
    for (const QJsonValue& path : object.value(QStringLiteral("paths")).toArray())
        args.Paths << FromBase64(path);
    progress = object.value(QStringLiteral("progress")).toBool();
    return !args.Uid.isEmpty();
}

// Turns escapes back into raw bytes: a doubled backslash gives one backslash, \t, \n and \r give
// the control characters, and \x with two hex digits gives one byte. For example, a\x2fb yields
// the three bytes a, 0x2f and b. Any other backslash, and one at the very end, is kept as it
// stands.
QByteArray UnescapedPathArgument(const QString& text) {
    QByteArray bytes;
    // The argument's own bytes (names that are not UTF-8 arrive escaped in the text).
    const QByteArray utf8 = QByteArray::fromStdString(PathToNative(text));
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\\' && i + 1 < utf8.size()) {
            const char next = utf8[i + 1];
            if (next == '\\') {
                bytes += '\\';
                ++i;
                continue;
            }
            if (next == 't' || next == 'n' || next == 'r') {
                bytes += next == 't' ? '\t' : next == 'n' ? '\n' : '\r';
                ++i;
                continue;
            }
            bool ok = false;
            // Two digits must follow the x: if i + 3 runs past the end, or toInt rejects the
            // digits, ok stays false and the backslash is copied as a plain byte, so a trailing
            // \x4 is kept as its three characters.
            const int value = next == 'x' && i + 3 < utf8.size() ? utf8.mid(i + 2, 2).toInt(&ok, 16) : 0;
            if (ok) {
                bytes += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        bytes += c;
    }
    return bytes;
}

TToolAnswer VersionsCommand(TAppContext& context, const QString& uid) {
    TToolAnswer answer;
    TVersionTreeCache cache;
    const std::optional<std::vector<TRestoreVersion>> listed = VersionsOfUid(context, uid, cache, answer);
    if (!listed)
        return answer;
    const std::vector<TRestoreVersion>& versions = *listed;
    // Each line holds the 1-based number, date, size, entry count and place, separated by tabs. A
    // version with a problem shows - as its count, adds the problem to Err and makes the status an
    // error, while the remaining versions are still listed.
    for (std::size_t i = 0; i < versions.size(); ++i) {
        const TRestoreVersion& version = versions[i];
        answer.Out += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                          .arg(i + 1)
                          .arg(DateText(version.Date))
                          .arg(version.Size)
                          .arg(version.Problem.isEmpty() ? QString::number(version.Entries) : QStringLiteral("-"))
                          .arg(EscapedPath(version.Place));
        if (!version.Problem.isEmpty()) {
            answer.Err += QStringLiteral("%1: %2\n").arg(EscapedPath(version.Place), version.Problem);
            answer.Status = kToolExitError;
        }
    }
    return answer;
}

TToolAnswer FindCommand(TAppContext& context, const QString& uid, const QString& mask) {
    TToolAnswer answer;
    TVersionTreeCache cache;
    const std::optional<std::vector<TRestoreVersion>> listed = VersionsOfUid(context, uid, cache, answer);
    if (!listed)
        return answer;
    const std::vector<TRestoreVersion>& versions = *listed;
    const TFindResult found = FindInVersions(versions, mask, cache);
    for (const TFoundPath& path : found.Paths) {
        // A folder is marked by a trailing slash. Each version holding the path follows on an
        // indented line with its 1-based number, its date, the size and changed or same.
        answer.Out += EscapedPath(path.Shown) + (path.Kind == TVersionEntry::Type::Folder ? "/\n" : "\n");
        for (const TFoundIn& in : path.Versions)
            answer.Out += QStringLiteral("\t%1\t%2\t%3\t%4\n")
                              .arg(in.Version + 1)
                              .arg(DateText(versions[static_cast<std::size_t>(in.Version)].Date))
                              .arg(in.Size)
                              .arg(in.Differs ? QStringLiteral("changed") : QStringLiteral("same"));
    }
    for (const QString& problem : found.Problems)
        answer.Err += problem + QLatin1Char('\n');
    // Problems do not stop the listing: whatever was found is still printed, and only the status
    // becomes an error.
    if (!found.Problems.isEmpty())
        answer.Status = kToolExitError;
    return answer;
}

TRestoreCommand::TRestoreCommand(TAppContext& context, QString uid) : fContext(context), fUid(std::move(uid)) {}

// Stop is raised before the join, so a running restore ends early instead of holding the main
// thread until it completes.
TRestoreCommand::~TRestoreCommand() {
    fStop = true;
    if (fWorker.joinable())
        fWorker.join();
    if (fDone) // never finished: the profile may start again
        fContext.TaskQueue().SetRestoring(fUid, false);
}

// Refusals are checked in this order: unknown UID, a bad --existing word, a profile that is queued
// or running, and no matching version. The first one found fills refusal and returns null without
// starting anything.
std::unique_ptr<TRestoreCommand> TRestoreCommand::Start(TAppContext& context, const TRestoreCommandArgs& args,
                                                        std::function<void(TToolAnswer)> done, TToolAnswer& refusal) {
    TLumo_BackupProfile* profile = ProfileOf(context, args.Uid, refusal);
    if (!profile)
        return nullptr;
    TRestoreRequest request;
    if (!ParseExistingRule(args.Existing, request.Existing)) {
        refusal = Usage(QStringLiteral("--existing takes skip, both, newer or replace, not %1").arg(args.Existing));
        return nullptr;
    }
    if (context.TaskQueue().IsBusy(*profile)) {
        refusal.Status = kToolExitError;
        refusal.Err = QStringLiteral("%1 is queued or running; nothing was restored\n").arg(profile->Title());
        return nullptr;
    }
    // Shared because the worker thread goes on using the cache after Start returns.
    auto cache = std::make_shared<TVersionTreeCache>();
    const std::vector<TRestoreVersion> versions = VersionsOf(*profile, *cache);
    QString problem;
    const int chosen = ChooseVersion(versions, args.Version, problem);
    if (chosen < 0) {
        refusal = Usage(problem);
        return nullptr;
    }
    request.Version = versions[static_cast<std::size_t>(chosen)];
    request.ToFolder = args.To.toStdString();
    request.DryRun = args.DryRun;
    for (const QByteArray& path : args.Paths)
        request.Paths.push_back(path.toStdString());

    std::unique_ptr<TRestoreCommand> command(new TRestoreCommand(context, args.Uid));
    const bool dryRun = args.DryRun;
    // args is not kept past Start, so the dry-run flag is copied into the callback that formats
    // the answer.
    command->fDone = [done = std::move(done), dryRun](const TRestoreReport& report) {
        done(RestoreAnswer(report, dryRun));
    };
    command->Launch(std::move(request), std::move(cache));
    return command;
}

// For callers that have already built the request: only the profile's existence and idleness are
// checked, and refusal is a bare sentence without the trailing newline that the tool's answers
// carry.
std::unique_ptr<TRestoreCommand> TRestoreCommand::StartRequest(TAppContext& context, const QString& uid,
                                                               TRestoreRequest request,
                                                               std::function<void(const TRestoreReport&)> done,
                                                               QString& refusal) {
    const TLumo_BackupProfile* profile = context.FindProfileByUID(uid);
    if (!profile || context.TaskQueue().IsBusy(*profile)) {
        refusal = profile ? QStringLiteral("%1 is queued or running; nothing was restored").arg(profile->Title())
                          : QStringLiteral("unknown profile UID: %1").arg(uid);
        return nullptr;
    }
    std::unique_ptr<TRestoreCommand> command(new TRestoreCommand(context, uid));
    command->fDone = std::move(done);
    command->Launch(std::move(request), std::make_shared<TVersionTreeCache>());
    return command;
}

// Progress arrives on the worker thread and is stored in the counters that Progress reads on the
// main thread. The restoring mark is set before the thread starts, so it covers the whole time the
// worker runs; Finish or the destructor clears it.
void TRestoreCommand::Launch(TRestoreRequest request, std::shared_ptr<TVersionTreeCache> cache) {
    request.Stop = &fStop;
    request.Progress = [this](const TRestoreProgress& progress) {
        fFilesDone = progress.FilesDone;
        fFilesTotal = progress.FilesTotal;
        fBytesDone = progress.BytesDone;
        fBytesTotal = progress.BytesTotal;
    };
    fContext.TaskQueue().SetRestoring(fUid, true);
    fWorker = std::jthread([this, request = std::move(request), cache = std::move(cache)] {
        TRestoreReport report = RunRestore(request, *cache);
        // The report goes to the main thread, where Finish clears the mark and calls done; the
        // worker never touches the queue itself.
        PostToMainThread([this, report = std::move(report)] { Finish(report); }, this);
    });
}

// fDone is moved out and cleared before the call, because done may schedule this command's
// deletion, as the resident engine does. An empty fDone also tells the destructor that the mark is
// already cleared.
void TRestoreCommand::Finish(const TRestoreReport& report) {
    fContext.TaskQueue().SetRestoring(fUid, false);
    auto done = std::move(fDone);
    fDone = nullptr;
    if (done)
        done(report);
}

TRestoreProgress TRestoreCommand::Progress() const {
    return {fFilesDone.load(), fFilesTotal.load(), fBytesDone.load(), fBytesTotal.load()};
}

// Built from the atomic counters, so a timer can poll it while the worker runs. For example, after
// three of ten files it reads restore: 3 of 10 files, followed by the two byte counts as sizes.
QString TRestoreCommand::ProgressLine() const {
    const TRestoreProgress progress = Progress();
    return QStringLiteral("restore: %1 of %2 files, %3 of %4")
        .arg(progress.FilesDone)
        .arg(progress.FilesTotal)
        .arg(SizeToText(progress.BytesDone), SizeToText(progress.BytesTotal));
}

// A report problem means nothing was attempted, so only that sentence is returned, with no item
// lines or totals.
TToolAnswer RestoreAnswer(const TRestoreReport& report, bool dryRun) {
    TToolAnswer answer;
    if (!report.Problem.isEmpty()) {
        answer.Status = kToolExitError;
        answer.Err = QStringLiteral("nothing was restored: %1\n").arg(report.Problem);
        return answer;
    }
    // Failed items go to Err with their problem; every other item goes to Out with its action
    // word.
    for (const TRestoreLine& line : report.Lines) {
        if (line.Action == TRestoreAction::Failed)
            answer.Err += QStringLiteral("%1: %2\n").arg(EscapedPath(line.Path), line.Problem);
        else
            answer.Out += RestoreActionWord(line.Action) + QLatin1Char('\t') + EscapedPath(line.Path) + QLatin1Char('\n');
    }
    answer.Out += QStringLiteral("%1%2 created, %3 replaced, %4 kept both, %5 skipped, %6 failed\n")
                      .arg(dryRun ? QStringLiteral("preview, nothing changed: ") : QString())
                      .arg(report.Created)
                      .arg(report.Replaced)
                      .arg(report.KeptBoth)
                      .arg(report.Skipped)
                      .arg(report.Failed);
    // A stop outranks failures: a stopped restore that also has failed items exits as interrupted,
    // not as an error.
    if (report.Stopped) {
        answer.Status = kToolExitInterrupted;
        answer.Err += QStringLiteral("the restore was stopped; every item is whole in one place\n");
    } else if (report.Failed > 0) {
        answer.Status = kToolExitError;
    }
    return answer;
}
