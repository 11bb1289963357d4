/*
 * Runs the scheduler dialog modally over parent, with the list filled before showing, on top when
 * the stay-on-top option is set.
 */
#include "gui/scheduler/scheduler_commands.h"

#include "app/app_context.h"
#include "gui/scheduler/scheduler_window.h"

void ShowScheduler(TAppContext& context, QWidget* parent) {
    TfrmScheduler window(context, parent);
    if (context.Options.StayOnTop)
        window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window.gl_BuildList();
    window.exec();
}
