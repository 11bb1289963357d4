/*
 * Draws a block of status lines on the terminal of standard error and redraws it in place with
 * ANSI escape sequences. It moves the cursor up to the block's first line and clears and rewrites
 * each line, and Clear erases from there down. TTerminalLines counts the lines it last drew so the
 * next frame knows how far to move up. TProgressLines asks its board for fresh lines and passes
 * them on, no more often than the board's interval.
 */
#include "cli/cli_progress.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Columns of the terminal; a line longer than that would wrap, and the
// cursor could no longer find the start of the block.
int TerminalColumns() {
    winsize size{};
    // Falls back to 80 columns when standard error is not a terminal or reports a width of zero.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void WriteToTerminal(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

bool TTerminalLines::TerminalAttached() {
    if (::isatty(STDERR_FILENO) != 1)
        return false;
    const char* term = std::getenv("TERM");
    // An unset TERM still counts as able to move the cursor; only "dumb" turns drawing off.
    return !term || std::strcmp(term, "dumb") != 0;
}

TTerminalLines::TTerminalLines() : fEnabled(TerminalAttached()) {}

TTerminalLines::~TTerminalLines() { Clear(); }

void TTerminalLines::Show(const QStringList& lines) {
    if (!fEnabled || lines.isEmpty())
        return;
    const int columns = TerminalColumns();
    QByteArray frame;
    // No newline follows the last line, so the cursor stays on it, and moving up count-1 lines
    // reaches the first. For example, three lines drawn give ESC[2A.
    if (fDrawnLines > 1)
        frame += "\033[" + QByteArray::number(fDrawnLines - 1) + "A";
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line is cut to columns-1 characters so it cannot wrap; at 80 columns that is at
        // most 79 characters.
        frame += "\r\033[K" + lines[i].left(columns - 1).toUtf8();
        if (i + 1 < lines.size())
            frame += '\n';
    }
    WriteToTerminal(frame);
    fDrawnLines = static_cast<int>(lines.size());
}

void TTerminalLines::Clear() {
    if (fDrawnLines == 0)
        return;
    QByteArray erase;
    if (fDrawnLines > 1)
        erase += "\033[" + QByteArray::number(fDrawnLines - 1) + "A";
    // ESC[J erases from the cursor to the end of the screen, which removes the whole block at
    // once.
    erase += "\r\033[J";
    WriteToTerminal(erase);
    fDrawnLines = 0;
}

TProgressLines::TProgressLines(const TAppContext& context, QStringList uids) : fBoard(context, std::move(uids)) {}

void TProgressLines::Draw() {
    // The first call draws at once, because the timer has not been started yet.
    if (!fTerminal.Enabled() ||
        (fSinceDraw.isValid() && fSinceDraw.elapsed() < TRunProgressBoard::kLookIntervalMs))
        return;
    fSinceDraw.start();
    fTerminal.Show(fBoard.Look());
}
