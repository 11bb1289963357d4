/*
 * Implements the profile shell around one task object. Setters store a value and, when asked, post
 * a save request keyed by the profile's UID. Display changes go through SetFullValues, which
 * rebuilds the row record from the task object, and then RepaintNode, which emits profileChanged
 * unless the program is closing. Runs and aborts are handed to the task queue, and scheduled
 * firings arrive through OnCronAction. The constructor is private, so New is the only way to build
 * a profile, and it hands ownership to the context's profile list at once.
 */
#include "profiles/backup_profile.h"

#include "lang/friendly_date.h"
#include "lang/language.h"

#include "profiles/engine_events.h"
#include "profiles/engine_services.h"
#include "profiles/task_queue.h"
#include "profiles/task_texts.h"
#include "scheduler/schedule.h"
#include "settings/password_keyring.h"
#include "settings/save_settings.h"
#include "util/text_format.h"

#include <algorithm>

TLumo_BackupProfile::TLumo_BackupProfile(TEngineServices& context, TBackupClass kind, const QString& uid,
                                         std::unique_ptr<ITaskObject> task)
    : fContext(context), fTask(std::move(task)), fIsType(kind) {
    fValues.sUID = uid;
    fValues.tClass = kind;
}

TLumo_BackupProfile::~TLumo_BackupProfile() = default;

TLumo_BackupProfile& TLumo_BackupProfile::New(TEngineServices& context, TBackupClass kind, const QString& uid,
                                              std::unique_ptr<ITaskObject> task) {
    std::unique_ptr<TLumo_BackupProfile> profile(new TLumo_BackupProfile(context, kind, uid, std::move(task)));
    // The reference is taken before the move, because profile is empty afterwards; the list keeps
    // the object alive.
    TLumo_BackupProfile& ref = *profile;
    context.AppendProfile(std::move(profile));
    return ref;
}

QString TLumo_BackupProfile::Title() const { return fTask->Title(); }

void TLumo_BackupProfile::SetScriptLists(const TLumo_ScriptList& before, const TLumo_ScriptList& after, bool nNeedSave) {
    fScriptList_Before = before;
    fScriptList_After = after;
    if (nNeedSave)
        fContext.Saver().AddNewTask(TSaveSetType::stProfileScripts, UID());
}

void TLumo_BackupProfile::SetMarkedStorage(const QStringList& folders, bool nNeedSave) {
    fMarkedStorage = folders;
    if (nNeedSave)
        fContext.Saver().AddNewTask(TSaveSetType::stProfile, UID());
}

void TLumo_BackupProfile::SetSkipOnBattery(bool skip, bool nNeedSave) {
    fSkipOnBattery = skip;
    if (nNeedSave)
        fContext.Saver().AddNewTask(TSaveSetType::stProfile, UID());
}

void TLumo_BackupProfile::NoteSkipped(const QString& why) {
    // Repeating the same note returns early and skips the redraw. An empty reason after an earlier
    // note clears it and repaints.
    if (why == fSkipNote)
        return;
    fSkipNote = why;
    SetFullValues();
    RepaintNode();
}

void TLumo_BackupProfile::SetFullValues() {
    // The status text is built in layers: the task's own status, then the error text when the task
    // reports one, then the skip note, but only while the status is tsNone.
    fValues.tAction = fStatus;
    const ITaskObject& task = *fTask;
    fValues.txtTitle = task.Title();
    fValues.txtStatus = task.StatusText();
    if (task.LastError() != TLumo_Error::feNone)
        fValues.txtStatus += QStringLiteral(". ") + task.LastErrorText();
    if (!fSkipNote.isEmpty() && fStatus == TTaskStatus::tsNone)
        fValues.txtStatus += QStringLiteral(". ") + fSkipNote;
    fValues.txtLastSync = task.RowResultText(fStatus);
    // With 12 overdue days, the last-sync text gets an em dash followed by OverdueRowText(12).
    if (fValues.iOverdueDays > 0)
        fValues.txtLastSync += QStringLiteral(" \u2014 ") + OverdueRowText(fValues.iOverdueDays);
    SetProgress();
}

void TLumo_BackupProfile::SetWarnAfterDays(int days, bool nNeedSave) {
    // Out-of-range input is clamped: -5 becomes 0 (off) and 5000 becomes 3650.
    fWarnAfterDays = std::clamp(days, 0, kMaxWarnAfterDays);
    if (nNeedSave)
        fContext.Saver().AddNewTask(TSaveSetType::stProfile, UID());
}

void TLumo_BackupProfile::SetOverdueDays(int days) {
    // As in NoteSkipped, an unchanged value does not rebuild or redraw the row.
    if (days == fValues.iOverdueDays)
        return;
    fValues.iOverdueDays = days;
    SetFullValues();
    RepaintNode();
}

void TLumo_BackupProfile::SetProgress() {
    fValues.iProgress = fTask->Progress();
    fValues.iFullProgress = fTask->ProgressFull();
}

void TLumo_BackupProfile::RepaintNode() {
    // No signal is emitted while closing, so windows that are being torn down receive nothing.
    if (fContext.AppClosing)
        return;
    emit fContext.Events().profileChanged(UID(), fValues);
}

void TLumo_BackupProfile::UpdateHaveCron() {
    const bool have = fContext.Schedule().HasEnabledEntryFor(UID());
    // A redraw happens only when the schedule mark actually flips.
    if (have == fValues.bHaveCron)
        return;
    fValues.bHaveCron = have;
    RepaintNode();
}

void TLumo_BackupProfile::RemoveLinks() {
    if (fTask->HasResultWindow() && !fContext.AppClosing)
        emit fContext.Events().resultLinksRemoved(UID());
}

void TLumo_BackupProfile::RunTask(bool nOnlyScan, const std::optional<QStringList>& nList) {
    fContext.TaskQueue().RunTask(*this, nOnlyScan, nList);
}

void TLumo_BackupProfile::AbortTask() { fContext.TaskQueue().AbortTask(*this); }

void TLumo_BackupProfile::OnCronAction() {
    // OnBattery may be empty, so it is tested before it is called; the skip note puts the
    // schedule's current time in place of %s.
    if (fSkipOnBattery && fContext.OnBattery && fContext.OnBattery()) {
        NoteSkipped(FillPlaceholder(LngText(Lng::lng_Global_SkippedOnBattery), QLatin1StringView("%s"),
                                    HourMinuteText(fContext.Schedule().Now())));
    } else {
        // Nobody watches a scheduled run: it never stops to ask.
        fContext.TaskQueue().RunTask(*this, false, std::nullopt, TDeletionConsent::dcRefuse,
                                     fContext.ScheduledRunStarter);
    }
    // Both branches refresh the mark and post stCrone, so a skipped firing is stored just as a run
    // one is.
    UpdateHaveCron();
    fContext.Saver().AddNewTask(TSaveSetType::stCrone);
}

bool TLumo_BackupProfile::Delete() {
    // The worker of a run uses the task object until it has ended.
    if (fContext.TaskQueue().IsBusy(*this))
        return false;
    // The removal signal follows the save request and the keyring cleanup, while the UID is still
    // found; TakeProfile comes last because it ends this object.
    fContext.Schedule().RemoveEntriesOf(UID());
    fContext.Saver().AddNewTask(TSaveSetType::stDelProfile, UID());
    // The secrets kept for the profile go with it (nothing there for a kind without them).
    ForgetProfileSecrets(fContext.Keyring(), UID());
    emit fContext.Events().profileAboutToBeRemoved(UID());
    RemoveLinks();
    // Taking the profile out of the list releases it with its task object.
    fContext.TakeProfile(*this);
    return true;
}
