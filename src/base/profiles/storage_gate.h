#pragma once

#include "profiles/enums.h"
#include "profiles/storage_check.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

class TLumo_BackupProfile;

// One storage folder of a run: as the profile names it, and where the run
// found it (after binding to its drive); Real is empty when the drive with
// the folder's identifier is not mounted (the run reports that itself).
struct TStorageFolder {
    QString Configured;
    QString Real;
};

// A run's check of its storage folders before it writes anything, and the
// marking of them after it. Made with the run on the main thread; Admit and
// MarkAfterRun run on the worker.
class TStorageGate {
public:
    explicit TStorageGate(TLumo_BackupProfile* profile);

    // How refused folders are settled: mayAsk, the run was started by a
    // person who may be asked; newTarget, the new places were confirmed
    // beforehand (nothing is asked). Main thread, before the run starts.
    void SetAnswers(bool mayAsk, bool newTarget) {
        fMayAsk = mayAsk;
        fNewTarget = newTarget;
    }

    // Checks every folder; true when the run may go on. Otherwise error is
    // feStorageNotFound (a folder is missing or its drive not mounted) or
    // feStorageNotProven, and problems receives a line per refused folder.
    // A refusal is put to the user when allowed and nothing else stops it;
    // an analysis never asks. stop is polled before asking.
    bool Admit(const QList<TStorageFolder>& folders, bool onlyScan, const std::atomic<bool>& stop,
               TLumo_Error& error, QStringList& problems);

    // After a normal run that was not stopped: leaves the marker in every
    // checked folder that exists and does not hold it yet, and records the
    // marked folders on the profile (stored with its settings).
    void MarkAfterRun(QStringList& problems);

private:
    bool Ask(const QStringList& lines, const std::atomic<bool>& stop);

    TLumo_BackupProfile* fProfile;
    QString fUID;
    QString fTitle;
    QStringList fMarked;
    bool fMayAsk = false;
    bool fNewTarget = false;
    struct TChecked {
        TStorageFolder Folder;
        TStorageVerdict Verdict;
    };
    std::vector<TChecked> fChecked;
    QStringList fConfigured;
};
