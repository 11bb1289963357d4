/*
 * Hands each run the engine reports as ended to a THistoryWriter and brings the writer's news back
 * to the main thread. The writer's hooks post lambdas through PostToMainThread with this as
 * context. A set-aside or a failure becomes a Problem signal plus an engine warning notice, and a
 * stored run updates the cached last-success times before RunStored goes out. LastSuccess fills
 * that cache from the file on its first call.
 */
#include "app/run_history.h"

#include "history/history_writer.h"
#include "lang/language.h"
#include "profiles/engine_events.h"
#include "util/main_thread.h"
#include "profiles/task_texts.h"
#include "util/text_format.h"

TRunHistory::TRunHistory(TEngineEvents& events, const QString& dataFolder, int keepDays)
    : fEvents(events), fPath(dataFolder + THistoryStore::FileName()) {
    // The writer's news reaches the user on the main thread, through the
    // same notices as every other message of the engine.
    THistoryWriter::THooks hooks;
    // setAside, error and run are captured by value because they are used later on the main
    // thread, after the hook has returned.
    hooks.SetAside = [this](const THistorySetAside& setAside) {
        PostToMainThread(
            [this, setAside] {
                Tell(FillPlaceholders(LngText(Lng::lng_History_SetAside), QLatin1StringView("%s"),
                                      {setAside.NewPath, setAside.Cause}));
            },
            this);
    };
    hooks.Failed = [this](const QString& error) {
        PostToMainThread(
            [this, error] { Tell(FillPlaceholder(LngText(Lng::lng_History_NotStored), QLatin1StringView("%s"), error)); },
            this);
    };
    hooks.Stored = [this](const TRunRecordPtr& run, bool sameCauseBefore) {
        PostToMainThread(
            [this, run, sameCauseBefore] {
                // The cache is updated before the emit, so a receiver that calls LastSuccess
                // already sees this run.
                if (run->Result == TRunResult::rrSuccess && !run->AnalysisOnly)
                    fLastSuccess[run->ProfileUID] = run->Ended;
                emit RunStored(run, sameCauseBefore);
            },
            this);
    };
    fWriter = std::make_unique<THistoryWriter>(fPath, std::move(hooks));
    // Retention goes through fWriter, so it can only be set once the writer exists.
    SetKeepDays(keepDays);
    connect(&events, &TEngineEvents::runEnded, this, [this](const TRunRecordPtr& run) { fWriter->Add(run); });
}

TRunHistory::~TRunHistory() {
    // The writer ends first, while this object can still receive what it posts.
    fWriter.reset();
}

void TRunHistory::Tell(const QString& text) {
    emit Problem(text);
    emit fEvents.notify(LngText(Lng::lib_lng_Dlg_Title_Warning), text, TNotifyKind::nkWarning);
}

void TRunHistory::SetKeepDays(int keepDays) {
    THistoryRetention retention;
    // A negative keepDays is clamped to 0.
    retention.KeepDays = std::max(0, keepDays);
    fWriter->SetRetention(retention);
}

bool TRunHistory::Flush(int waitMs) { return fWriter->Flush(waitMs); }

QDateTime TRunHistory::LastSuccess(const QString& profileUID) {
    // The file is read once only: if opening fails, it is not tried again, and the cache then
    // holds only runs stored since. An entry already cached is never overwritten by the file, and
    // among the file's runs the first one Runs yields for a profile wins.
    if (!fLastSuccessRead) {
        fLastSuccessRead = true;
        // What the file knew before this program started; runs stored since are added as they come.
        THistoryStore reader(fPath);
        QString error;
        if (reader.OpenForReading(error))
            for (const TRunRecord& run : reader.Runs({}, 0, error))
                if (run.Result == TRunResult::rrSuccess && !run.AnalysisOnly && !fLastSuccess.contains(run.ProfileUID))
                    fLastSuccess.insert(run.ProfileUID, run.Ended);
    }
    return fLastSuccess.value(profileUID);
}
