/*
 * Builds the text lines shown while a request's profiles run, one line per profile that has been
 * seen running. Look walks the requested UIDs in their given order and passes each existing or new
 * line to Update. fLines only grows, so the returned texts keep the order in which runs were first
 * seen. Update either refreshes a running line from the profile's current values or freezes it
 * once with the time the run took.
 */
#include "app/run_progress_board.h"

#include "app/app_context.h"
#include "profiles/engine_thread.h"
#include "profiles/task_queue.h"

#include <algorithm>

TRunProgressBoard::TRunProgressBoard(const TAppContext& context, QStringList uids)
    : fContext(context), fUIDs(std::move(uids)) {}

QStringList TRunProgressBoard::Look() {
    const TBackupTask* first = fContext.TaskQueue().First();
    for (const QString& uid : fUIDs) {
        const TLumo_BackupProfile* profile = fContext.FindProfileByUID(uid);
        if (!profile)
            continue;
        // A profile counts as running only when it is the very object of the queue's first task
        // and that task has a worker thread.
        const bool running = first && &first->Profile() == profile && first->Thread();
        auto line = std::find_if(fLines.begin(), fLines.end(), [&uid](const TLine& l) { return l.UID == uid; });
        if (line == fLines.end()) {
            // A profile that has not started yet, or that ended before any look saw it running,
            // gets no line.
            if (!running)
                continue;
            fLines.push_back({uid, {}, {}, {}, false});
            line = fLines.end() - 1;
            line->Started.start();
        }
        Update(*line, *profile, running);
    }
    QStringList texts;
    for (const TLine& line : fLines)
        texts << line.Text;
    return texts;
}

void TRunProgressBoard::Update(TLine& line, const TLumo_BackupProfile& profile, bool running) {
    // An ended line keeps its final text, even if the same profile is later seen running again.
    if (line.Ended)
        return;
    const TGL_Profile& values = profile.Values();
    if (running) {
        const TBackupTask* first = fContext.TaskQueue().First();
        // An archive backup has one progress value; the other kinds show their overall one.
        const int percent = profile.Kind() == TBackupClass::bcZip ? values.iProgress : values.iFullProgress;
        line.Progress.Take(line.Started.elapsed(), first->Thread()->RunCounts(), percent);
        line.Text = line.Progress.Text(values.txtTitle, values.txtStatus);
        return;
    }
    line.Ended = true;
    // The elapsed milliseconds are cut to whole seconds, e.g. 125400 ms gives 125.
    line.Text = QStringLiteral("%1  ended after %2").arg(values.txtTitle, DurationText(line.Started.elapsed() / 1000));
}
