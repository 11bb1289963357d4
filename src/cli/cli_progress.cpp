#include "cli/cli_progress.h"

#include "app/app_context.h"
#include "profiles/engine_thread.h"
#include "profiles/task_queue.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr qint64 kDrawIntervalMs = 200;

// Columns of the terminal; a line longer than that would wrap, and the
// cursor could no longer find the start of the block.
int TerminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void WriteToTerminal(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

bool TProgressLines::TerminalAttached() {
    if (::isatty(STDERR_FILENO) != 1)
        return false;
    const char* term = std::getenv("TERM");
    return !term || std::strcmp(term, "dumb") != 0;
}

TProgressLines::TProgressLines(const TAppContext& context, QStringList uids)
    : fContext(context), fUIDs(std::move(uids)), fEnabled(TerminalAttached()) {}

TProgressLines::~TProgressLines() { Clear(); }

void TProgressLines::Draw() {
    if (!fEnabled || (fSinceDraw.isValid() && fSinceDraw.elapsed() < kDrawIntervalMs))
        return;
    fSinceDraw.start();
    const TBackupTask* first = fContext.TaskQueue().First();
    for (const QString& uid : fUIDs) {
        const TLumo_BackupProfile* profile = fContext.FindProfileByUID(uid);
        if (!profile)
            continue;
        const bool running = first && &first->Profile() == profile && first->Thread();
        auto line = std::find_if(fLines.begin(), fLines.end(), [&uid](const TLine& l) { return l.UID == uid; });
        if (line == fLines.end()) {
            if (!running)
                continue;
            fLines.push_back({uid, {}, {}, {}, false});
            line = fLines.end() - 1;
            line->Started.start();
        }
        Update(*line, running);
    }
    Render();
}

void TProgressLines::Update(TLine& line, bool running) {
    if (line.Ended)
        return;
    const TLumo_BackupProfile* profile = fContext.FindProfileByUID(line.UID);
    const TGL_Profile& values = profile->Values();
    if (running) {
        const TBackupTask* first = fContext.TaskQueue().First();
        // An archive backup has one progress value; the other kinds show their overall one.
        const int percent = profile->Kind() == TBackupClass::bcZip ? values.iProgress : values.iFullProgress;
        line.Progress.Take(line.Started.elapsed(), first->Thread()->RunCounts(), percent);
        line.Text = line.Progress.Text(values.txtTitle, values.txtStatus);
        return;
    }
    line.Ended = true;
    line.Text = QStringLiteral("%1  ended after %2").arg(values.txtTitle, DurationText(line.Started.elapsed() / 1000));
}

void TProgressLines::Render() {
    if (fLines.empty())
        return;
    const int columns = TerminalColumns();
    QByteArray frame;
    if (fDrawnLines > 1)
        frame += "\033[" + QByteArray::number(fDrawnLines - 1) + "A";
    for (size_t i = 0; i < fLines.size(); ++i) {
        frame += "\r\033[K" + fLines[i].Text.left(columns - 1).toUtf8();
        if (i + 1 < fLines.size())
            frame += '\n';
    }
    WriteToTerminal(frame);
    fDrawnLines = static_cast<int>(fLines.size());
}

void TProgressLines::Clear() {
    if (fDrawnLines == 0)
        return;
    QByteArray erase;
    if (fDrawnLines > 1)
        erase += "\033[" + QByteArray::number(fDrawnLines - 1) + "A";
    erase += "\r\033[J";
    WriteToTerminal(erase);
    fDrawnLines = 0;
}
