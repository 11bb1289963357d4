#pragma once

#include "app/run_progress.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <vector>

class TAppContext;
class TLumo_BackupProfile;

// The progress lines of one request's runs: one line per profile of the
// request that has started, in the order given; the running one tells its
// files, bytes, rate and time left, an ended one how long it took. The
// command-line tool draws them on its terminal; a running instance that took
// the tool's runs over sends them to it.
class TRunProgressBoard {
public:
    // How often the lines are looked at, to be drawn or sent.
    static constexpr int kLookIntervalMs = 200;

    TRunProgressBoard(const TAppContext& context, QStringList uids);

    // Looks at the runs again and gives the lines as they stand now.
    QStringList Look();

private:
    struct TLine {
        QString UID;
        QElapsedTimer Started;
        TRunProgress Progress;
        QString Text;
        bool Ended = false;
    };
    void Update(TLine& line, const TLumo_BackupProfile& profile, bool running);

    const TAppContext& fContext;
    const QStringList fUIDs;
    std::vector<TLine> fLines;
};
