// Pictures of the History window over a history of runs of the fixture's
// profiles: every result, one run selected with its entries, and the same
// window narrowed to one profile with its entries filtered.

#include "shot_registry.h"

#include "app/app_context.h"
#include "gui/history/history_window.h"
#include "history/history_store.h"

#include <QLineEdit>
#include <QTableView>

namespace {

// The profile UIDs the runs are stored under; kDocuments also selects the narrowed picture.
const QString kDocuments = QStringLiteral("SNK202612011200000001");
const QString kPhotos = QStringLiteral("SNK202612011200000002");
const QString kMail = QStringLiteral("ZIP202612011200000004");

// Adds one run record to the history store in the data folder for each shape, in the order the
// shapes are listed.
void StoreRuns(TAppContext& context) {
    THistoryStore store(context.Paths().DataFolder + THistoryStore::FileName());
    // Times are set relative to the current time, so the pictures show recent runs whatever day
    // they are made.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-3);
    struct Shape {
        QString uid, title, kind;
        TRunStarter starter;
        TRunResult result;
        bool analysis;
        qint64 copied, bytes, deleted, leftOut;
        QString error;
    };
    const Shape shapes[] = {
        {kDocuments, "Documents to the USB disk", "sync", TRunStarter::rsSchedule, TRunResult::rrSuccess, false, 412,
         73400320, 12, 0, {}},
        {kPhotos, "Photos mirror", "sync", TRunStarter::rsUser, TRunResult::rrSuccess, true, 0, 0, 0, 0, {}},
        {kMail, "Mail archive", "zip", TRunStarter::rsServe, TRunResult::rrErrors, false, 1890, 524288000, 0, 3,
         "Error while archiving: /home/anna/Mail/inbox.lock: Permission denied"},
        {kPhotos, "Photos mirror", "sync", TRunStarter::rsSchedule, TRunResult::rrHeldBack, false, 0, 0, 0, 0,
         "The run would delete 1,204 of 1,310 items in /media/anna/Backup/Photos/; nothing was changed."},
        {kDocuments, "Documents to the USB disk", "sync", TRunStarter::rsSchedule, TRunResult::rrDriveMissing, false,
         0, 0, 0, 0, "Disk not found: /media/anna/USB/"},
        {kDocuments, "Documents to the USB disk", "sync", TRunStarter::rsCommandLine, TRunResult::rrStopped, false, 37,
         1048576, 0, 0, {}},
        {kPhotos, "Photos mirror", "sync", TRunStarter::rsInstance, TRunResult::rrSuccess, false, 9, 31457280, 2, 0,
         {}},
    };
    int minute = 0;
    for (const Shape& shape : shapes) {
        TRunRecord run;
        run.ProfileUID = shape.uid;
        run.Title = shape.title;
        run.Kind = shape.kind;
        run.Starter = shape.starter;
        // Run k starts 97·k minutes after the start and lasts 40 + 71·k seconds. For example, run
        // 2 starts 194 minutes in and takes 182 seconds.
        run.Started = start.addSecs(minute * 60 * 97);
        run.Ended = run.Started.addSecs(40 + minute * 71);
        run.AnalysisOnly = shape.analysis;
        run.Result = shape.result;
        run.Tally.CopiedFiles = shape.copied;
        run.Tally.CopiedBytes = shape.bytes;
        run.Tally.DeletedFiles = shape.deleted;
        // Deleted bytes are counted as 4096 per deleted file: 12 files give 49152 bytes.
        run.Tally.DeletedBytes = shape.deleted * 4096;
        run.Tally.LeftOutFiles = shape.leftOut;
        run.ErrorText = shape.error;
        // Changed items are added for every Documents run and for Photos runs that copied
        // something, so of the three Photos runs only the last has changes.
        if (shape.uid == kDocuments || (shape.uid == kPhotos && shape.copied > 0)) {
            const bool photos = shape.uid == kPhotos;
            const char* documents[] = {"Reports/2026/annual-report.odt", "Reports/2026/budget.ods",
                                       "Letters/bank.pdf", "Letters/insurance-claim.pdf", "Taxes/2025/return.pdf",
                                       "Taxes/2025/receipts/", "Old/draft-1.odt"};
            const char* pictures[] = {"2026/12/IMG_4410.jpg", "2026/12/IMG_4411.jpg", "2026/12/IMG_4412.jpg",
                                      "2026/12/IMG_4413.jpg", "2026/12/Family/", "2026/12/Family/IMG_4420.jpg",
                                      "2026/11/IMG_4391 (copy).jpg"};
            const char* const* names = photos ? pictures : documents;
            const QByteArray folder = photos ? "/home/anna/Pictures/" : "/home/anna/Documents/";
            for (int n = 0; n < 7; ++n) {
                // Item 6 is a deletion, items 1 and 4 are modifications, and the rest are new
                // files.
                const TChangeKind kind = n == 6 ? TChangeKind::ckDelete
                                         : n % 3 == 1 ? TChangeKind::ckModified
                                                      : TChangeKind::ckNew;
                // In the stopped run, items 4 to 6 stay planned instead of done.
                const TChangeOutcome outcome = shape.result == TRunResult::rrStopped && n >= 4
                                                   ? TChangeOutcome::coPlanned
                                                   : TChangeOutcome::coDone;
                run.Tally.AddChange({kind, outcome, folder + names[n]});
            }
        }
        THistorySetAside setAside;
        QString error;
        // The record is stored with its end as the time it was added; the error text is not
        // checked.
        store.Add(run, {}, run.Ended, setAside, error);
        ++minute;
    }
}

// Builds a picture maker. Each call of the maker stores the runs again, then opens the window
// narrowed to profileUID; an empty profileUID means all profiles.
TShotMaker History(const QString& profileUID, const QString& filter) {
    return [profileUID, filter](TShotEnv& env) -> std::unique_ptr<QWidget> {
        StoreRuns(env.Context);
        auto window = std::make_unique<THistoryWindow>(env.Context, profileUID);
        // The newest run is selected: for Documents, the stopped one.
        if (!filter.isEmpty())
            window->Filter()->setText(filter);
        return window;
    };
}

// Two pictures: every run of every profile, and the Documents runs with their items filtered to
// "Reports".
const TShotRegistrar kShots[] = {
    {"history_all", History({}, {})},
    {"history_profile_filtered", History(kDocuments, "Reports")},
};

} // namespace
