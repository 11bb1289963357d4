#pragma once

class QWidget;
class TAppContext;

// The main window's "Scheduler": the scheduler window over parent, filled from
// the schedule, modal, and kept on top of other windows when the option asks
// for it. Returns when the window has closed.
void ShowScheduler(TAppContext& context, QWidget* parent);
