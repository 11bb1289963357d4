/*
 * Decides, before a run writes anything, whether each of its storage folders may be used, and
 * afterwards marks the folders it used. Admit checks each mounted folder against the profile's UID
 * and its earlier marks, and keeps the verdicts in fChecked and every configured name in
 * fConfigured. Refused folders are either confirmed, which turns them into new places, or reported
 * as an error. MarkAfterRun reads the state the last Admit left, so it must follow Admit in the
 * same run.
 */
#include "profiles/storage_gate.h"

#include "lang/language.h"
#include "profiles/backup_profile.h"
#include "profiles/engine_questions.h"
#include "profiles/engine_services.h"
#include "profiles/storage_marker.h"
#include "settings/save_settings.h"
#include "util/drives.h"
#include "util/main_thread.h"
#include "util/text_format.h"

#include <QFileInfo>

// The UID, title and marked folders are copied once here; Admit and MarkAfterRun work from these
// copies. With a null profile they stay empty, so no folder counts as marked before and Ask always
// refuses.
TStorageGate::TStorageGate(TLumo_BackupProfile* profile) : fProfile(profile) {
    if (profile) {
        fUID = profile->UID();
        fTitle = profile->Title();
        fMarked = profile->MarkedStorage();
    }
}

bool TStorageGate::Admit(const QList<TStorageFolder>& folders, bool onlyScan, const std::atomic<bool>& stop,
                         TLumo_Error& error, QStringList& problems) {
    // Cleared so that a second Admit on the same gate does not keep the verdicts of the first.
    fChecked.clear();
    fConfigured.clear();
    QStringList refusals;
    bool notFound = false, unreadable = false;
    for (const TStorageFolder& folder : folders) {
        // Every configured name is kept, even one whose drive is not mounted, so MarkAfterRun
        // keeps that folder's earlier mark.
        fConfigured << folder.Configured;
        if (folder.Real.isEmpty())
            continue;
        // The last argument says whether the profile recorded this configured folder as marked by
        // an earlier run.
        const TStorageCheck check = CheckStorageFolder(folder.Real, fUID, fMarked.contains(folder.Configured));
        fChecked.push_back({folder, check.Verdict});
        if (StorageAdmitted(check.Verdict))
            continue;
        refusals << StorageRefusalText(folder.Real, check);
        notFound = notFound || StorageNotFound(check.Verdict);
        // Unreadable is tracked apart from the others because it alone rules out confirmation.
        unreadable = unreadable || check.Verdict == TStorageVerdict::svUnreadable;
    }
    if (refusals.isEmpty())
        return true;
    // A folder that cannot be examined is no place anyone can confirm.
    const bool confirmed = !onlyScan && !unreadable && (fNewTarget || (fMayAsk && Ask(refusals, stop)));
    // After a yes, every refused verdict becomes svNew. Example: folder A is proven and B has no
    // marker; B turns svNew, and MarkAfterRun later writes a marker into B.
    if (confirmed) {
        for (TChecked& checked : fChecked)
            if (!StorageAdmitted(checked.Verdict))
                checked.Verdict = TStorageVerdict::svNew;
        return true;
    }
    // When both kinds of refusal occur, feStorageNotFound is reported.
    error = notFound ? TLumo_Error::feStorageNotFound : TLumo_Error::feStorageNotProven;
    problems << refusals;
    return false;
}

bool TStorageGate::Ask(const QStringList& lines, const std::atomic<bool>& stop) {
    if (!fProfile)
        return false;
    bool confirmed = false;
    TEngineServices& context = fProfile->Context();
    RunOnMainThread([&] {
        IEngineQuestions& questions = context.Questions();
        // No question is shown while the program closes, after a stop, or when nobody answers;
        // confirmed then stays false.
        if (context.AppClosing || stop || !questions.SomeoneAnswers())
            return;
        const QString text = FillPlaceholders(LngText(Lng::lng_Global_StorageQuestion), QLatin1StringView("%s"),
                                              {fTitle, lines.join(QLatin1Char('\n'))});
        confirmed = questions.AskYesNo(TEngineQuestion{LngText(Lng::lng_Global_StorageQuestionTitle), text, false,
                                                       LngText(Lng::lng_Global_btnUseFolder),
                                                       LngText(Lng::lng_MF_miStopTask)});
    });
    // The stop flag is read again after the answer, so a stop that came during the question still
    // refuses the run.
    return confirmed && !stop;
}

void TStorageGate::MarkAfterRun(QStringList& problems) {
    QStringList marked;
    // The list starts from the earlier marks, less those of folders the profile no longer names.
    for (const QString& folder : fMarked)
        if (fConfigured.contains(folder))
            marked << folder;
    const QStringList before = marked;
    for (const TChecked& checked : fChecked) {
        if (checked.Verdict != TStorageVerdict::svNew && checked.Verdict != TStorageVerdict::svProven)
            continue;
        if (checked.Verdict == TStorageVerdict::svNew) {
            // A folder confirmed as new that still does not exist after the run gets no marker and
            // is not recorded.
            if (!QFileInfo(checked.Folder.Real).isDir())
                continue;
            // The profiles the folder's marker names already keep their place in it.
            TStorageMarker marker;
            QString error;
            // An absent or unreadable marker is replaced by a fresh one. A readable one keeps its
            // other profile UIDs, so a shared folder still names them.
            if (ReadStorageMarker(checked.Folder.Real, marker, error) != TMarkerRead::mrRead)
                marker = {};
            if (!marker.ProfileUIDs.contains(fUID))
                marker.ProfileUIDs << fUID;
            marker.VolumeID = DriveIDOf(checked.Folder.Real);
            // A folder whose marker could not be written is reported and left out of the marked
            // list.
            if (!WriteStorageMarker(checked.Folder.Real, marker, error)) {
                problems << error;
                continue;
            }
        }
        if (!marked.contains(checked.Folder.Configured))
            marked << checked.Folder.Configured;
    }
    // Equal lists mean nothing was added, and equal sizes mean nothing was dropped. Example:
    // fMarked {A, B} with B no longer configured gives {A} both before and after, but 1 ≠ 2, so
    // the profile is updated.
    if (marked == before && marked.size() == fMarked.size())
        return;
    fMarked = marked;
    if (!fProfile)
        return;
    TLumo_BackupProfile* profile = fProfile;
    // The pointer and a copy of the list are captured by value, because the lambda runs on the
    // main thread.
    RunOnMainThread([profile, marked] { profile->SetMarkedStorage(marked, true); });
}
