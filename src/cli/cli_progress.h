#pragma once

#include "app/run_progress_board.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

class TAppContext;

// Lines on the terminal of standard error, redrawn in place and erased at the
// end, so that only the final texts remain. On anything but a terminal that
// understands cursor movement it draws nothing.
class TTerminalLines {
public:
    TTerminalLines();
    ~TTerminalLines();
    TTerminalLines(const TTerminalLines&) = delete;
    TTerminalLines& operator=(const TTerminalLines&) = delete;

    bool Enabled() const { return fEnabled; }
    // Draws these lines in place of those drawn before.
    void Show(const QStringList& lines);
    // Erases what was drawn.
    void Clear();

    // Standard error is a terminal that understands cursor movement.
    static bool TerminalAttached();

private:
    const bool fEnabled;
    int fDrawnLines = 0;
};

// The progress of a run command on a terminal: one line per profile of the
// command that has started (see TRunProgressBoard).
class TProgressLines {
public:
    TProgressLines(const TAppContext& context, QStringList uids);

    // Looks at the runs and redraws, at most every TRunProgressBoard::kLookIntervalMs.
    void Draw();

private:
    TRunProgressBoard fBoard;
    TTerminalLines fTerminal;
    QElapsedTimer fSinceDraw;
};
