#include "sync/sync_ui_batch.h"

#include "profiles/backup_profile.h"
#include "profiles/engine_events.h"
#include "profiles/engine_services.h"
#include "sync/sync_task.h"
#include "util/main_thread.h"


namespace {

constexpr qint64 kBatchIntervalMs = 40;
// Rows per event: a first run lists a million at once, which one list of
// values would hold all together.
constexpr qsizetype kRowsPerEvent = 4096;

// The row events of one batch: consecutive ones of a kind go out as one list
// (or a few, when long), all in the order they were made. Nothing goes out
// without events, and no row values are made when nothing listens for them.
class TRowEvents {
public:
    TRowEvents(TEngineEvents* events, QString uid)
        : fEvents(events), fUID(std::move(uid)), fValuesWatched(events && events->ResultRowValuesWatched()) {}
    ~TRowEvents() { Send(); }
    TRowEvents(const TRowEvents&) = delete;
    TRowEvents& operator=(const TRowEvents&) = delete;

    // True when the values of added and changed rows are wanted.
    bool ValuesWatched() const { return fValuesWatched; }
    void Added(TResultRow row) {
        if (Switch(TKind::Added))
            fRows << std::move(row);
    }
    void Changed(TResultRow row) {
        if (Switch(TKind::Changed))
            fRows << std::move(row);
    }
    void Removed(quint32 id) {
        if (Switch(TKind::Removed))
            fIds << id;
    }
    // Sends what is collected, before an event that must come after it.
    void Send() {
        switch (fKind) {
        case TKind::Added: emit fEvents->resultRowsAdded(fUID, fRows); break;
        case TKind::Changed: emit fEvents->resultRowsChanged(fUID, fRows); break;
        case TKind::Removed: emit fEvents->resultRowsRemoved(fUID, fIds); break;
        case TKind::None: break;
        }
        fRows.clear();
        fIds.clear();
        fKind = TKind::None;
    }

private:
    enum class TKind { None, Added, Changed, Removed };

    bool Switch(TKind kind) {
        if (!fEvents)
            return false;
        if (kind != fKind || fRows.size() + fIds.size() >= kRowsPerEvent) {
            Send();
            fKind = kind;
        }
        return true;
    }

    TEngineEvents* fEvents;
    QString fUID;
    bool fValuesWatched;
    TKind fKind = TKind::None;
    QList<TResultRow> fRows;
    QList<quint32> fIds;
};

} // namespace

TSyncUiBatch::TSyncUiBatch(TLumo_Sync& task) : fTask(task) { fSinceFlush.start(); }

void TSyncUiBatch::AddResults(std::shared_ptr<const TPairScans> listings, std::vector<TRunEntry> entries) {
    fFill = TFill{std::move(listings), std::move(entries)};
    Push(TOp{TOp::TKind::Fill});
}

void TSyncUiBatch::RemoveRow(const TRunEntry& entry) { Push(TOp{TOp::TKind::Remove, entry.Id}); }

void TSyncUiBatch::RefreshRow(const TRunEntry& entry) {
    Push(TOp{TOp::TKind::Refresh, entry.Id, entry.Status(), entry.Error});
}

void TSyncUiBatch::Progress(quint8 progress, quint8 progressFull, const TRunEntry* now) {
    const quint32 id = now ? now->Id : 0;
    // Only the latest progress counts when several follow each other.
    if (!fOps.empty() && fOps.back().kind == TOp::TKind::Progress && fOps.back().id == id) {
        fOps.back().progress = progress;
        fOps.back().progressFull = progressFull;
    } else {
        fOps.push_back(TOp{TOp::TKind::Progress, id, TLumo_FileStatus::flsNone, false, progress, progressFull});
    }
    if (fSinceFlush.elapsed() >= kBatchIntervalMs)
        Flush();
}

void TSyncUiBatch::Push(TOp op) {
    fOps.push_back(op);
    if (fSinceFlush.elapsed() >= kBatchIntervalMs)
        Flush();
}

void TSyncUiBatch::Flush() {
    fSinceFlush.restart();
    if (fOps.empty())
        return;
    auto ops = std::make_shared<std::vector<TOp>>(std::move(fOps));
    fOps.clear();
    auto fill = std::make_shared<TFill>(std::move(fFill));
    fFill = TFill{};
    TLumo_Sync& task = fTask;
    // The call alone owns the operations from here on, so they are released on
    // the main thread that used them last.
    PostToMainThread([&task, fill = std::move(fill), ops = std::move(ops)] { Apply(task, *fill, *ops); });
}

void TSyncUiBatch::Apply(TLumo_Sync& task, TFill& fill, std::vector<TOp>& ops) {
    TEngineServices* context = task.fLumoBackup ? &task.fLumoBackup->Context() : nullptr;
    TRowEvents rows(context && !context->AppClosing ? &context->Events() : nullptr, task.UID());
    TSyncResultList& list = task.fResultElements;
    for (const TOp& op : ops) {
        const bool rowValues = op.kind == TOp::TKind::Refresh || op.kind == TOp::TKind::Progress;
        TRunEntry* row = rowValues && op.id != 0 ? list.Find(op.id) : nullptr;
        switch (op.kind) {
        case TOp::TKind::Fill:
            list.Fill(std::move(fill.listings), std::move(fill.rows));
            if (rows.ValuesWatched()) {
                TRowMaker maker = list.RowMaker();
                for (const auto& listed : list)
                    rows.Added(maker.RowOf(listed.Row()));
            }
            break;
        case TOp::TKind::Remove:
            if (list.Remove(op.id))
                rows.Removed(op.id);
            break;
        case TOp::TKind::Refresh:
            if (!row)
                break;
            row->SetStatus(op.status);
            row->Error = op.error;
            if (rows.ValuesWatched())
                rows.Changed(list.RowOf(*row));
            break;
        case TOp::TKind::Progress:
            if (task.fProgress != op.progress || task.fProgressFull != op.progressFull) {
                task.fProgress = op.progress;
                task.fProgressFull = op.progressFull;
                rows.Send();
                task.UpdateProgress();
                if (row && rows.ValuesWatched())
                    rows.Changed(list.RowOf(*row));
            }
            break;
        }
    }
}
