/*
 * Turns the engine's run and notice events into single lines on standard error, each led by a
 * syslog priority prefix. The constructor connects three handlers to the events object. Each
 * handler builds its line and passes it to Write. Start and end lines fill the %s placeholders of
 * language texts in a fixed order, and an end line's prefix follows the run's result.
 */
#include "cli/cli_journal.h"

#include "lang/language.h"
#include "profiles/engine_events.h"
#include "util/text_format.h"

namespace {

// The word filled into the texts: an analysis-only run is named "analysis" and every other run is
// named "run".
QString RunWord(const TRunRecord& run) {
    return run.AnalysisOnly ? QStringLiteral("analysis") : QStringLiteral("run");
}

// A journal entry is one line: line breaks of titles and error texts become spaces.
QString OneLine(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

TServeJournal::TServeJournal(TEngineEvents& events, QTextStream& err) : fErr(err) {
    connect(&events, &TEngineEvents::runStarted, this, [this](const TRunRecordPtr& run) { Write(StartLine(*run)); });
    connect(&events, &TEngineEvents::runEnded, this, [this](const TRunRecordPtr& run) { Write(EndLine(*run)); });
    connect(&events, &TEngineEvents::notify, this, [this](const QString& title, const QString& text, TNotifyKind kind) {
        // A notice takes its prefix from its kind: errors get <3>, warnings get <4> and every
        // other kind gets <6>. The title and text are joined with ": " and then made one line.
        const QString priority = kind == TNotifyKind::nkError     ? QStringLiteral("<3>")
                                 : kind == TNotifyKind::nkWarning ? QStringLiteral("<4>")
                                                                  : QStringLiteral("<6>");
        Write(priority + OneLine(title + QStringLiteral(": ") + text));
    });
}

QString TServeJournal::PriorityOf(TRunResult result) {
    switch (result) {
    case TRunResult::rrSuccess: return QStringLiteral("<6>");
    case TRunResult::rrStopped: return QStringLiteral("<5>");
    case TRunResult::rrHeldBack:
    case TRunResult::rrDriveMissing: return QStringLiteral("<4>");
    // Errors and refused starts fall through to the closing return, which gives <3>, as it does
    // for any value the switch does not list.
    case TRunResult::rrErrors:
    case TRunResult::rrRefused: break;
    }
    return QStringLiteral("<3>");
}

QString TServeJournal::StartLine(const TRunRecord& run) {
    // The four values fill the text's %s placeholders in this order: title, profile UID, run word,
    // starter name.
    return QStringLiteral("<6>") + OneLine(FillPlaceholders(LngText(Lng::lng_History_LogStarted),
                                                            QLatin1StringView("%s"),
                                                            {run.Title, run.ProfileUID, RunWord(run),
                                                             StarterName(run.Starter)}));
}

QString TServeJournal::EndLine(const TRunRecord& run) {
    const TRunTally& tally = run.Tally;
    // Nine values are filled in this order: title, UID, run word and result, then the copied count
    // and size, the deleted count and size, and the left-out count.
    QString line = FillPlaceholders(LngText(Lng::lng_History_LogEnded), QLatin1StringView("%s"),
                                    {run.Title, run.ProfileUID, RunWord(run), ResultName(run.Result),
                                     QString::number(tally.CopiedFiles), SizeToText(tally.CopiedBytes),
                                     QString::number(tally.DeletedFiles), SizeToText(tally.DeletedBytes),
                                     QString::number(tally.LeftOutFiles)});
    // The error text is appended after the filled text, so OneLine flattens its line breaks too.
    if (!run.ErrorText.isEmpty())
        line += QStringLiteral(": ") + run.ErrorText;
    return PriorityOf(run.Result) + OneLine(line);
}

void TServeJournal::Write(const QString& line) {
    // Each line is flushed at once, so it is written when its event happens rather than held in
    // the stream's buffer.
    fErr << line << '\n';
    fErr.flush();
}
