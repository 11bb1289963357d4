#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class TAppContext;

// Exit statuses of the command-line tool; a running instance that carries out
// one of its commands answers with the same.
enum TToolExit : int {
    kToolExitOk = 0,
    kToolExitError = 1,       // a run ended with an error, or the command was refused or not saved
    kToolExitUsage = 2,       // a bad command line or an unknown UID: nothing was done
    kToolExitFolderHeld = 3,  // the data folder is held by an instance that does not take the command
    kToolExitInterrupted = 130,
};

// What a command prints and its exit status.
struct TToolAnswer {
    int Status = kToolExitOk;
    QString Out;
    QString Err;
    // The command changed the profiles: the save requests it posted are to
    // be written before it reports.
    bool Changed = false;
    // import: the UIDs of the profiles it added, in order.
    QStringList AddedUIDs;
};

// The text of an instance's answer to the tool (the status travels as the
// answer's kind) and back.
QByteArray EncodeToolAnswer(const QString& out, const QString& err);
TToolAnswer DecodeToolAnswer(int status, const QByteArray& text);

// "import FILE" handed to the running instance: the file's bytes travel
// along, since the instance may not see the file under the same name.
QByteArray EncodeImportRequest(const QByteArray& file, const QString& name);
bool DecodeImportRequest(const QByteArray& text, QByteArray& file, QString& name);
// "delete UID...".
QByteArray EncodeDeleteRequest(const QStringList& uids);
QStringList DecodeDeleteRequest(const QByteArray& text);

// import: adds every profile of the file (its bytes; name is how messages
// call it) through the profile editor's checks, all or none, and prints the
// UID each got, one a line, in the file's order. A refusal names the
// profile, the field and the check's message. Main thread.
TToolAnswer ImportCommand(TAppContext& context, const QByteArray& file, const QString& name);

// delete: removes the profiles as the main window's Delete does. An unknown
// UID refuses the whole command (status 2, nothing deleted); a profile that
// is queued or running is left and named (status 1), the others go.
// Main thread.
TToolAnswer DeleteCommand(TAppContext& context, const QStringList& uids);

// Writes the save requests waiting now without waiting for the save timer,
// in as many passes as it takes (a pass under way may have missed them, a
// first pass may only make the data folder), at most three. done gets true
// when none of them waits any more and the last pass wrote the file; it is
// called on the main thread, never when owner goes first.
void WriteWaitingRequests(TAppContext& context, QObject* owner, std::function<void(bool written)> done);

// The message of an answer whose changes could not be written.
QString NotSavedText(const TAppContext& context);
