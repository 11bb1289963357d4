#pragma once

#include "app/run_progress.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <vector>

class TAppContext;

// The progress of a run command on a terminal, on standard error: one line
// per profile of the command that has started, redrawn in place; the running
// one shows its files, bytes, rate and time left, an ended one how long it
// took. Erased at the end, so that only the final texts remain. On anything
// but a terminal it draws nothing.
class TProgressLines {
public:
    TProgressLines(const TAppContext& context, QStringList uids);
    ~TProgressLines();
    TProgressLines(const TProgressLines&) = delete;
    TProgressLines& operator=(const TProgressLines&) = delete;

    // Looks at the runs and redraws, at most every 200 ms.
    void Draw();
    // Erases what was drawn.
    void Clear();

    // Standard error is a terminal that understands cursor movement.
    static bool TerminalAttached();

private:
    struct TLine {
        QString UID;
        QElapsedTimer Started;
        TRunProgress Progress;
        QString Text;
        bool Ended = false;
    };
    void Update(TLine& line, bool running);
    void Render();

    const TAppContext& fContext;
    const QStringList fUIDs;
    const bool fEnabled;
    QElapsedTimer fSinceDraw;
    std::vector<TLine> fLines;
    int fDrawnLines = 0;
};
