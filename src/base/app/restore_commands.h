#pragma once

// The restore commands of the command-line tool, carried out where the tool
// runs or by the running instance that holds the data folder: versions UID,
// find UID MASK, restore UID [--version V] [--to FOLDER] [--existing RULE]
// [--dry-run] [PATH...]. Main thread; a restore works on a thread of its own.

#include "app/tool_commands.h"
#include "restore/restore_run.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TAppContext;
class TVersionTreeCache;

struct TRestoreCommandArgs {
    QString Uid;
    QString Version;        // empty: the newest
    QByteArray To;          // native bytes; empty: the original places
    QString Existing = QStringLiteral("skip");
    bool DryRun = false;
    QList<QByteArray> Paths; // native bytes, as the version's tree names them
};

// The request handed to a running instance (JSON; byte strings in base64).
QByteArray EncodeRestoreRequest(const TRestoreCommandArgs& args, bool progress);
bool DecodeRestoreRequest(const QByteArray& text, TRestoreCommandArgs& args, bool& progress);

// A PATH or FOLDER argument as the tool prints names (see EscapedPath) back to bytes.
QByteArray UnescapedPathArgument(const QString& text);

// versions: one line per version, newest first, numbered from 1:
// N<TAB>yyyy-mm-dd hh:mm:ss<TAB>size<TAB>entries<TAB>place.
TToolAnswer VersionsCommand(TAppContext& context, const QString& uid);
// find: per matching path a line "path", then per version that holds it
// "<TAB>N<TAB>date<TAB>size<TAB>changed|same".
TToolAnswer FindCommand(TAppContext& context, const QString& uid, const QString& mask);

// A restore under way: refused at once (Start returns null and answer says
// why) for an unknown profile, a bad version or rule, or a profile that is
// queued or running; otherwise the profile is held from starting until done
// has been called on the main thread with the answer.
class TRestoreCommand : public QObject {
public:
    static std::unique_ptr<TRestoreCommand> Start(TAppContext& context, const TRestoreCommandArgs& args,
                                                  std::function<void(TToolAnswer)> done, TToolAnswer& refusal);
    // The same for a request made elsewhere (the Restore window): refused
    // (null, refusal set) while the profile is queued or running; done gets
    // the report. The request's Stop and Progress are set here.
    static std::unique_ptr<TRestoreCommand> StartRequest(TAppContext& context, const QString& uid,
                                                         TRestoreRequest request,
                                                         std::function<void(const TRestoreReport&)> done,
                                                         QString& refusal);
    ~TRestoreCommand() override;

    void Stop() { fStop = true; }
    // Progress so far; any thread.
    TRestoreProgress Progress() const;
    // The progress line a terminal shows.
    QString ProgressLine() const;

private:
    TRestoreCommand(TAppContext& context, QString uid);
    void Launch(TRestoreRequest request, std::shared_ptr<TVersionTreeCache> cache);
    void Finish(const TRestoreReport& report);

    TAppContext& fContext;
    QString fUid;
    std::atomic<bool> fStop{false};
    std::atomic<std::int64_t> fFilesDone{0}, fFilesTotal{0}, fBytesDone{0}, fBytesTotal{0};
    std::function<void(const TRestoreReport&)> fDone;
    std::jthread fWorker;
};

// The restore's report as the tool prints it, and its exit status.
TToolAnswer RestoreAnswer(const TRestoreReport& report, bool dryRun);
