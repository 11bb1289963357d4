/*
 * Prints the run history kept in the data folder, either one record per run or the changed entries
 * of a single run, as tab-separated text or indented JSON. CommandHistory opens the history store
 * only when its file is present, so a folder with no history yields an empty listing instead of an
 * error. The helpers turn stored records into text: paths go from native bytes through
 * EscapedPath, and times are written as local time in the text form but as UTC with milliseconds
 * in JSON.
 */
#include "cli/cli_history.h"

#include "app/run_report.h"
#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "history/history_store.h"
#include "util/native_path.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Stored path bytes are decoded from native form to a QString and then passed through EscapedPath,
// as run titles and error texts are in RunLine.
QString PathText(const QByteArray& bytes) {
    return EscapedPath(PathFromNative(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

QString LocalTime(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QJsonObject RunObject(const TRunRecord& run) {
    const TRunTally& tally = run.Tally;
    // JSON keeps every tally field, including leftOutBytes and entriesNotKept, which the text line
    // leaves out; both timestamps are converted to UTC before formatting.
    return QJsonObject{
        {QStringLiteral("id"), run.Id},
        {QStringLiteral("profileUid"), run.ProfileUID},
        {QStringLiteral("title"), run.Title},
        {QStringLiteral("kind"), run.Kind},
        {QStringLiteral("starter"), StarterName(run.Starter)},
        {QStringLiteral("started"), run.Started.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("ended"), run.Ended.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("analysisOnly"), run.AnalysisOnly},
        {QStringLiteral("result"), ResultName(run.Result)},
        {QStringLiteral("copiedFiles"), tally.CopiedFiles},
        {QStringLiteral("copiedBytes"), tally.CopiedBytes},
        {QStringLiteral("deletedFiles"), tally.DeletedFiles},
        {QStringLiteral("deletedBytes"), tally.DeletedBytes},
        {QStringLiteral("leftOutFiles"), tally.LeftOutFiles},
        {QStringLiteral("leftOutBytes"), tally.LeftOutBytes},
        {QStringLiteral("errorText"), run.ErrorText},
        {QStringLiteral("entriesNotKept"), tally.ChangesNotKept},
    };
}

QString RunLine(const TRunRecord& run) {
    const TRunTally& tally = run.Tally;
    // Fifteen fields in fixed order: ID, start, end, result, kind, starter, run or analysis,
    // profile UID, title, then five tally counts and the error text.
    const QStringList fields{QString::number(run.Id),
                             LocalTime(run.Started),
                             LocalTime(run.Ended),
                             ResultName(run.Result),
                             run.Kind,
                             StarterName(run.Starter),
                             run.AnalysisOnly ? QStringLiteral("analysis") : QStringLiteral("run"),
                             run.ProfileUID,
                             EscapedPath(run.Title),
                             QString::number(tally.CopiedFiles),
                             QString::number(tally.CopiedBytes),
                             QString::number(tally.DeletedFiles),
                             QString::number(tally.DeletedBytes),
                             QString::number(tally.LeftOutFiles),
                             EscapedPath(run.ErrorText)};
    return fields.join(QLatin1Char('\t'));
}

} // namespace

int CommandHistory(const QString& dataFolder, const TCliOptions& options, QTextStream& out, QTextStream& err) {
    THistoryStore store(dataFolder + THistoryStore::FileName());
    // A symbolic link counts as recorded even when its target is gone, so a broken link is
    // reported as an unreadable history rather than treated as an empty one.
    const bool recorded = QFileInfo::exists(store.Path()) || QFileInfo(store.Path()).isSymLink();
    QString error;
    if (recorded && !store.OpenForReading(error)) {
        err << "norvane-backup-cli: the run history cannot be read: " << QDir::toNativeSeparators(error) << '\n';
        return kExitRunError;
    }
    // A positive EntriesOfRun switches to listing that one run's changed entries; zero or less
    // lists runs instead.
    if (options.EntriesOfRun > 0) {
        // Without a history file no store is read; the default-built result then goes through the
        // Found check below.
        const THistoryChanges changes = recorded ? store.Changes(options.EntriesOfRun, error) : THistoryChanges{};
        if (!error.isEmpty()) {
            err << "norvane-backup-cli: the run history cannot be read: " << error << '\n';
            return kExitRunError;
        }
        if (!changes.Found) {
            err << "norvane-backup-cli: no run with ID " << options.EntriesOfRun << " in the history\n";
            return kExitUsage;
        }
        if (options.Json) {
            QJsonArray entries;
            for (const TRunChange& change : changes.Changes)
                entries.append(QJsonObject{{QStringLiteral("status"), ChangeKindName(change.Kind)},
                                           {QStringLiteral("outcome"), ChangeOutcomeName(change.Outcome)},
                                           {QStringLiteral("path"), PathText(change.Path)}});
            out << QJsonDocument(QJsonObject{{QStringLiteral("run"), options.EntriesOfRun},
                                             {QStringLiteral("entries"), entries},
                                             {QStringLiteral("entriesNotKept"), changes.NotKept}})
                       .toJson(QJsonDocument::Indented);
            return kExitOk;
        }
        for (const TRunChange& change : changes.Changes)
            out << ChangeKindName(change.Kind) << '\t' << ChangeOutcomeName(change.Outcome) << '\t'
                << PathText(change.Path) << '\n';
        // Entries that were counted but not stored go to standard error only as a count, so
        // standard output holds nothing but entry lines.
        if (changes.NotKept > 0)
            err << "norvane-backup-cli: " << changes.NotKept << " more changed entries were counted, not kept\n";
        return kExitOk;
    }
    // The first argument, or an empty string when there is none, goes to Runs together with
    // HistoryLimit.
    const std::vector<TRunRecord> runs =
        recorded ? store.Runs(options.Arguments.value(0), options.HistoryLimit, error) : std::vector<TRunRecord>{};
    if (!error.isEmpty()) {
        err << "norvane-backup-cli: the run history cannot be read: " << error << '\n';
        return kExitRunError;
    }
    if (options.Json) {
        QJsonArray list;
        for (const TRunRecord& run : runs)
            list.append(RunObject(run));
        out << QJsonDocument(list).toJson(QJsonDocument::Indented);
        return kExitOk;
    }
    for (const TRunRecord& run : runs)
        out << RunLine(run) << '\n';
    return kExitOk;
}
