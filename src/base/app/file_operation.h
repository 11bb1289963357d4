#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The user's own file commands on whole items (files or folders): copy or
// move them into a folder, or move them to the Trash. Meant for a worker
// thread; the callbacks come on that thread.
//
// An item reaches its destination whole or not at all: a copy is made under
// a temporary name beside its target, checked against its source and only
// then given its name; a move within one volume is a rename, across volumes
// such a copy followed by the removal of exactly what was copied. A stopped,
// skipped or failed item stays where it was, and no temporary copy is left.

enum class TFileOperationKind { Copy, Move, Trash };

// The answer to a name that is taken at the destination.
enum class TConflictAnswer {
    Replace, // the item takes the place of what is there (which goes once the item is in place)
    Skip,    // this item is left where it is
    Cancel,  // this item and every one after it are left where they are
};

struct TFileOperationProgress {
    int Item = 0;        // 0-based number of the item being handled
    int ItemCount = 0;
    QString Name;        // its name
    int ItemPercent = 0; // how much of it is done, 0 to 100
};

struct TFileOperationReport {
    QStringList Done;     // source paths of the items copied, moved or put in the Trash
    QStringList Failures; // "path: reason", one line per failure
    bool Cancelled = false;
};

// Names of the temporary copies and of the replaced items waiting to be
// removed begin with this.
inline constexpr char kFileOperationTempPrefix[] = ".nvtransfer-";

class TFileOperation {
public:
    // items: paths without a trailing separator; destination: the folder they
    // go into, ending with the separator (ignored for Trash).
    TFileOperation(TFileOperationKind kind, QStringList items, QString destination);

    // Asked for each item whose name is taken at the destination; without an
    // answer such items are skipped.
    std::function<TConflictAnswer(const QString& target)> AskConflict;
    std::function<void(const TFileOperationProgress&)> Progress;

    // Handles every item in order, stopping at the next check once stop is
    // set (the item under way is left where it was).
    TFileOperationReport Run(const std::atomic<bool>& stop);

private:
    struct TContext;
    void HandleItem(TContext& run, int index);
    bool CopyItem(TContext& run, int index, const QString& source, const QString& target, bool replacing,
                  bool removeSource);

    TFileOperationKind fKind;
    QStringList fItems;
    QString fDestination;
};
