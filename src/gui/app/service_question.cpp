/*
 * Asks whether to stop the command line service that holds the data folder, and on Stop sends it a
 * close command and waits for the folder's lock. FillServiceQuestion builds the box and
 * AskAboutRunningService shows it. TakeOverFromService adds the close command and the wait, and
 * returns true only when the lock ends up Taken.
 */
#include "gui/app/service_question.h"

#include "app/data_folder_lock.h"
#include "app/instance_channel.h"
#include "gui/ui/message_box.h"
#include "gui/ui/standard_dialogs.h"
#include "lang/language.h"
#include "profiles/task_texts.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>

void FillServiceQuestion(tfm_MessageBox& box, const QString& dataFolder) {
    box.SetFormTitle(QStringLiteral("Norvane Backup"));
    // The folder replaces the caption's %s, written with native separators.
    box.SetFormCaption(FillPlaceholder(LngText(Lng::lng_MF_ServiceHoldsFolder), QLatin1StringView("%s"),
                                       QDir::toNativeSeparators(dataFolder)));
    box.SetButton(1, mrNo, LngText(Lng::lng_MF_btnLeaveService));
    box.SetButton(2, mrYes, LngText(Lng::lng_MF_btnStopService));
    box.SetButtonsVisible(2);
}

TServiceChoice AskAboutRunningService(const QString& dataFolder, QWidget* parent) {
    tfm_MessageBox box(parent);
    FillServiceQuestion(box, dataFolder);
    // Any result but mrYes, closing the box included, counts as Leave.
    return box.ShowModal() == mrYes ? TServiceChoice::Stop : TServiceChoice::Leave;
}

bool TakeOverFromService(TDataFolderLock& lock, const QString& dataFolder, int waitMs) {
    if (AskAboutRunningService(dataFolder) != TServiceChoice::Stop)
        return false;
    QString error;
    // "/CLOSE" ends serve as a later start's switch would: its runs are
    // stopped, what they recorded is saved, and it lets go of the folder.
    const auto answer = SendToInstance(InstanceChannelName(dataFolder),
                                       TInstanceRecord{kInstanceCommandLine, QByteArrayLiteral("/CLOSE ")}, 10000, {},
                                       &error);
    // state starts as Held, so a send that got no answer skips the wait and ends in the warning
    // with whatever SendToInstance wrote into error.
    TDataFolderLock::State state = TDataFolderLock::State::Held;
    if (answer) {
        // The wait cursor covers the blocking wait of up to waitMs and is put back afterwards.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        state = lock.TakeWithin(dataFolder, waitMs);
        QGuiApplication::restoreOverrideCursor();
        // Still Held after the wait means the folder stayed in use; Unavailable reports the lock's
        // own error text.
        if (state == TDataFolderLock::State::Held)
            error = QDir::toNativeSeparators(dataFolder) + QStringLiteral(": still in use");
        else if (state == TDataFolderLock::State::Unavailable)
            error = lock.ErrorText();
    }
    if (state == TDataFolderLock::State::Taken)
        return true;
    MessageQuestion(LngText(Lng::lib_lng_Dlg_Title_Warning),
                    FillPlaceholder(LngText(Lng::lng_MF_ServiceDidNotStop), QLatin1StringView("%s"), error), mqOk);
    return false;
}
