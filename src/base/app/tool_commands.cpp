/*
 * Carries the command-line tool's requests and answers as compact JSON and runs the import and
 * delete commands on the context. Each encoder has a matching decoder, and every decoder falls
 * back to empty values on text it cannot parse. The command functions turn results into an exit
 * status plus out and err texts. WriteWaitingRequests polls the saver until the requests that were
 * pending when it was called have been written, and gives up after three save passes of its own.
 */
#include "app/tool_commands.h"

#include "app/app_context.h"
#include "app/profile_import.h"
#include "app/window_commands.h"
#include "settings/save_settings.h"
#include "util/main_thread.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>

namespace {

const QString kOut = QStringLiteral("out");
const QString kErr = QStringLiteral("err");
const QString kFile = QStringLiteral("file");
const QString kName = QStringLiteral("name");
const QString kUids = QStringLiteral("uids");

// Invalid JSON, or JSON that is not an object, gives an empty object.
QJsonObject ObjectOf(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

QByteArray TextOf(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

} // namespace

QByteArray EncodeToolAnswer(const QString& out, const QString& err) {
    return TextOf(QJsonObject{{kOut, out}, {kErr, err}});
}

// The exit status travels outside the JSON. A body that cannot be parsed gives empty out and err
// texts with the status kept.
TToolAnswer DecodeToolAnswer(int status, const QByteArray& text) {
    const QJsonObject object = ObjectOf(text);
    TToolAnswer answer;
    answer.Status = status;
    answer.Out = object.value(kOut).toString();
    answer.Err = object.value(kErr).toString();
    return answer;
}

QByteArray EncodeImportRequest(const QByteArray& file, const QString& name) {
    // The file goes as a base64 JSON string, since a JSON string cannot hold arbitrary bytes.
    return TextOf(QJsonObject{{kFile, QString::fromLatin1(file.toBase64())}, {kName, name}});
}

bool DecodeImportRequest(const QByteArray& text, QByteArray& file, QString& name) {
    const QJsonObject request = ObjectOf(text);
    if (!request.value(kFile).isString())
        return false;
    // Decoding is strict: any character outside the base64 alphabet rejects the whole request
    // instead of importing damaged bytes.
    const auto decoded = QByteArray::fromBase64Encoding(request.value(kFile).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    file = *decoded;
    name = request.value(kName).toString();
    return true;
}

QByteArray EncodeDeleteRequest(const QStringList& uids) {
    return TextOf(QJsonObject{{kUids, QJsonArray::fromStringList(uids)}});
}

QStringList DecodeDeleteRequest(const QByteArray& text) {
    QStringList uids;
    // Items that are not strings become empty strings. A missing array gives an empty list, which
    // DeleteCommand refuses.
    for (const QJsonValue& uid : ObjectOf(text).value(kUids).toArray())
        uids << uid.toString();
    return uids;
}

TToolAnswer ImportCommand(TAppContext& context, const QByteArray& file, const QString& name) {
    TToolAnswer answer;
    const TImportResult result = ImportProfiles(context, IniDocument::FromBytes(file));
    if (result.Refusal) {
        const TImportRefusal& refusal = *result.Refusal;
        QString where = name;
        // The location is the name followed by whichever of the file UID and the field are set,
        // e.g. name a.ini with FileUID X and an empty Field gives "a.ini: X".
        for (const QString& part : {refusal.FileUID, refusal.Field})
            if (!part.isEmpty())
                where += QStringLiteral(": ") + part;
        // A refusal means nothing was imported, so Out stays empty and the status is an error.
        answer.Err = QStringLiteral("%1: %2\n%3: nothing was imported\n").arg(where, refusal.Text, name);
        answer.Status = kToolExitError;
        return answer;
    }
    for (const TImportedProfile& profile : result.Added) {
        answer.Out += profile.UID + QLatin1Char('\n');
        answer.AddedUIDs << profile.UID;
        // A profile whose UID had to change is still imported. Out lists the UID actually used,
        // and err says which file UID it replaced.
        if (profile.UID != profile.FileUID)
            answer.Err += QStringLiteral("%1: the UID %2 is in use or not valid; the profile was added as %3\n")
                              .arg(name, profile.FileUID, profile.UID);
    }
    // Changed is set even when the file added no profiles.
    answer.Changed = true;
    return answer;
}

TToolAnswer DeleteCommand(TAppContext& context, const QStringList& uids) {
    TToolAnswer answer;
    // A request that names nothing (a forwarded one that could not be read)
    // did nothing, which is no success.
    if (uids.isEmpty()) {
        answer.Err = QStringLiteral("no profile UID given\n");
        answer.Status = kToolExitUsage;
        return answer;
    }
    // Every UID is checked before anything is deleted, so one unknown UID leaves all profiles
    // untouched.
    for (const QString& uid : uids)
        if (!context.FindProfileByUID(uid)) {
            answer.Err = QStringLiteral("unknown profile UID: %1\n").arg(uid);
            answer.Status = kToolExitUsage;
            return answer;
        }
    const QStringList deleted = DeleteIdleProfiles(context, uids);
    // A UID that is neither deleted nor gone is reported as queued or running. The status becomes
    // an error, but the other deletions stand.
    for (const QString& uid : uids)
        if (!deleted.contains(uid) && context.FindProfileByUID(uid)) {
            answer.Err += QStringLiteral("%1 is queued or running; it was not deleted\n").arg(uid);
            answer.Status = kToolExitError;
        }
    answer.Changed = !deleted.isEmpty();
    return answer;
}

void WriteWaitingRequests(TAppContext& context, QObject* owner, std::function<void(bool written)> done) {
    // The state is shared by both handlers below, which run after this function has returned.
    struct TState {
        std::deque<TSaveTask> Ours;
        int PassesLeft = 3;
        bool PassEnded = false;
        bool LastWritten = false;
    };
    auto state = std::make_shared<TState>();
    TSaveSettings& saver = context.Saver();
    // Only the requests waiting now are tracked; requests posted later are not waited for.
    state->Ours = saver.WaitingRequests();
    // Every check, and the watch of the passes, go with this timer.
    auto* watch = new QTimer(owner);
    // Records the outcome of whichever pass ends last. The connection is owned by the timer, so it
    // goes when the timer is deleted.
    QObject::connect(&saver, &TSaveSettings::PassFinished, watch, [state](bool written) {
        state->PassEnded = true;
        state->LastWritten = written;
    });
    const auto finish = [watch, done = std::move(done)](bool written) {
        watch->stop();
        watch->deleteLater();
        done(written);
    };
    // Each tick acts only while no save pass is active, so every check sees a settled queue.
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, watch, [&saver, state, finish] {
        if (saver.ActiveNow())
            return;
        const std::deque<TSaveTask> waiting = saver.WaitingRequests();
        const bool oursWaiting = std::any_of(state->Ours.begin(), state->Ours.end(), [&waiting](const TSaveTask& t) {
            return std::find(waiting.begin(), waiting.end(), t) != waiting.end();
        });
        // A pass (ours, or one under way when they were posted) has taken
        // them, or a pass dropped them all for want of a data folder.
        if (!oursWaiting) {
            // An empty snapshot counts as written at once. Otherwise the result is true only if a
            // pass ended and its last report said it wrote.
            finish(state->Ours.empty() || (state->PassEnded && state->LastWritten));
            return;
        }
        // After three passes of its own still leave requests of ours waiting, it reports false.
        if (state->PassesLeft == 0) {
            finish(false);
            return;
        }
        --state->PassesLeft;
        // The pass started here is waited out by the ActiveNow check on the next ticks.
        saver.RunSave();
    });
    watch->start();
}

// Names the settings file with native separators and appends the saver's last pass error when
// there is one.
QString NotSavedText(const TAppContext& context) {
    QString text = QStringLiteral("the settings could not be written to %1; the change is not saved")
                       .arg(QDir::toNativeSeparators(context.Paths().SettingsFile()));
    // The pass's own reason, when it gave one (a read error, a lost lock).
    if (const QString& cause = context.Saver().LastPassError(); !cause.isEmpty())
        text += QStringLiteral(" (") + cause + QLatin1Char(')');
    return text + QLatin1Char('\n');
}
