// Pictures of the scheduler window over the fixture settings with entries of
// every kind: a once entry, an interval entry, a daily entry and a "when the
// drive is connected" entry selected, and
// a profile row with the editor inactive.

#include "shot_registry.h"

#include "app/app_context.h"
#include "gui/scheduler/scheduler_tree.h"
#include "gui/scheduler/scheduler_window.h"
#include "scheduler/cron_entry.h"
#include "scheduler/schedule.h"

#include <QTreeWidget>

namespace {

const QString kDocuments = QStringLiteral("SNK202612011200000001");
const QString kMail = QStringLiteral("ZIP202612011200000004");
const QString kClients = QStringLiteral("FZP202612011200000006");
const QString kPhotos = QStringLiteral("SNK202612011200000002");

// The fixture holds one daily entry (Photos mirror); these join it.
void AddEntries(TAppContext& context) {
    TSchedule& schedule = context.Schedule();
    const TDateTime today = DateOf(schedule.Now());
    TCroneSettings s = ProfileEntrySettings(schedule, kDocuments, TCronRepeat::trOnce);
    s.OnceDateTime = today + 1 + EncodeTime(9, 0, 0, 0);
    CreateCron(schedule, s);
    s = ProfileEntrySettings(schedule, kDocuments, TCronRepeat::trEveryTime);
    s.RepeatIntervalValue = 30;
    CreateCron(schedule, s);
    s = ProfileEntrySettings(schedule, kPhotos, TCronRepeat::trOnce);
    s.OnceDateTime = today - 3 + EncodeTime(18, 45, 0, 0);
    s.Enabled = false;
    CreateCron(schedule, s);
    s = ProfileEntrySettings(schedule, kMail, TCronRepeat::trDaily);
    s.DaysRepeat = QStringLiteral("0000011");
    s.DaysRepeatTime = EncodeTime(10, 30, 0, 0);
    s.ExpiredCron = true;
    CreateCron(schedule, s);
    s = ProfileEntrySettings(schedule, kClients, TCronRepeat::trEveryTime);
    s.RepeatIntervalValue = 120;
    s.Enabled = false;
    CreateCron(schedule, s);
    s = ProfileEntrySettings(schedule, kClients, TCronRepeat::trOnConnect);
    s.RepeatIntervalValue = 240;
    CreateCron(schedule, s);
}

// The window with every profile unfolded and one row selected: a profile
// (entry -1) or one of its entries.
TShotMaker Scheduler(const QString& profileUID, int entry) {
    return [profileUID, entry](TShotEnv& env) -> std::unique_ptr<QWidget> {
        AddEntries(env.Context);
        auto window = std::make_unique<TfrmScheduler>(env.Context);
        window->setModal(false);
        window->gl_BuildList();
        QTreeWidget* tree = window->Tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* profile = tree->topLevelItem(i);
            profile->setExpanded(true);
            if (static_cast<TSchedulerItem*>(profile)->Row.UID != profileUID)
                continue;
            QTreeWidgetItem* row = entry < 0 ? profile : profile->child(entry);
            tree->setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect);
        }
        return window;
    };
}

const TShotRegistrar kShots[] = {
    {"scheduler_once", Scheduler(kDocuments, 0)},
    {"scheduler_interval", Scheduler(kDocuments, 1)},
    {"scheduler_daily", Scheduler(kMail, 0)},
    {"scheduler_profile", Scheduler(kClients, -1)},
    {"scheduler_on_connect", Scheduler(kClients, 1)},
};

} // namespace
