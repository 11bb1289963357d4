/*
 * Builds the progress window for copy, move and Trash operations, and runs the operation on a
 * worker thread while the window runs modally on the main thread. Progress callbacks are queued to
 * the window. Conflict questions run on the main thread while the worker blocks. Cancel sets a
 * stop flag that both threads share. After the window closes, the main thread keeps serving the
 * worker's requests until it ends, then shows any failures.
 */
#include "gui/util/file_operation_dialog.h"

#include "gui/ui/dialog_frame.h"
#include "gui/ui/message_box.h"
#include "gui/ui/standard_dialogs.h"
#include "lang/language.h"
#include "profiles/task_texts.h"
#include "util/main_thread.h"

#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 130;
constexpr int kLeft = 16;
constexpr int kBarSteps = 1000;

QString Text(Lng key) { return LngText(key); }

Lng TitleOf(TFileOperationKind kind) {
    switch (kind) {
    case TFileOperationKind::Copy: return Lng::lng_FileOp_TitleCopy;
    case TFileOperationKind::Move: return Lng::lng_FileOp_TitleMove;
    case TFileOperationKind::Trash: break;
    }
    // Trash, and any value outside the enumerators, gets the Trash title.
    return Lng::lng_FileOp_TitleTrash;
}

QString ProgressText(const TFileOperationProgress& progress) {
    // The name fills %s; the two %d calls then pass the item number (Item plus one, since it
    // counts from zero) and the item count.
    QString text = FillPlaceholder(Text(Lng::lng_FileOp_Progress), QLatin1StringView("%s"), progress.Name);
    text = FillPlaceholder(text, QLatin1StringView("%d"), QString::number(progress.Item + 1));
    return FillPlaceholder(text, QLatin1StringView("%d"), QString::number(progress.ItemCount));
}

// Replace, Skip or Cancel; closing the box counts as Cancel.
TConflictAnswer AskAboutName(const QString& target, QWidget* parent) {
    const std::unique_ptr<tfm_MessageBox> box = NameConflictQuestion(target, parent);
    switch (box->ShowModal()) {
    case mrYes: return TConflictAnswer::Replace;
    case mrNo: return TConflictAnswer::Skip;
    default: return TConflictAnswer::Cancel;
    }
}

} // namespace

TFileOperationForm::TFileOperationForm(TFileOperationKind kind, QWidget* parent)
    : fDialog(CreateDialogForm(Text(TitleOf(kind)), kWidth, kHeight, parent)) {
    fDialog->setObjectName(QStringLiteral("frmFileOperation"));
    QFrame* band = AddBottomBand(fDialog.get());
    fItem = AddLabel(fDialog.get(), QString(), 16, kLeft);
    fItem->setObjectName(QStringLiteral("lblItem"));
    fItem->setTextFormat(Qt::PlainText);
    // The fixed width is what elidedText in ShowProgress measures against.
    fItem->setFixedWidth(kWidth - 2 * kLeft);
    fBar = new QProgressBar(fDialog.get());
    fBar->setObjectName(QStringLiteral("pbProgress"));
    fBar->setGeometry(kLeft, 44, kWidth - 2 * kLeft, 18);
    fBar->setRange(0, kBarSteps);
    fBar->setTextVisible(false);
    fCancel = AddButton(band, Text(Lng::lib_lng_btn_Cancel), kDialogButtonTop, 0, kDialogButtonWidth);
    fCancel->setObjectName(QStringLiteral("btnCancel"));
    PlaceBandButtons(fDialog.get(), {fCancel}, false, 0);
}

TFileOperationForm::~TFileOperationForm() = default;

void TFileOperationForm::ShowProgress(const TFileOperationProgress& progress) {
    // A long name is shortened in its middle, so that the counter stays in view.
    const QString text = ProgressText(progress);
    fItem->setText(QFontMetrics(fItem->font()).elidedText(text, Qt::ElideMiddle, fItem->width()));
    fItem->setToolTip(text);
    // Keeps an empty item list from dividing by zero.
    const int count = std::max(progress.ItemCount, 1);
    // Overall position in thousandths, made of the items done plus the current item's fraction.
    // E.g. Item 2, ItemPercent 50 and ItemCount 4 give (2000 + 500) / 4 = 625 of 1000.
    fBar->setValue((progress.Item * kBarSteps + progress.ItemPercent * kBarSteps / 100) / count);
}

std::unique_ptr<QDialog> TFileOperationForm::Release() { return std::move(fDialog); }

std::unique_ptr<tfm_MessageBox> NameConflictQuestion(const QString& target, QWidget* parent) {
    auto box = std::make_unique<tfm_MessageBox>(parent);
    box->sForm->setObjectName(QStringLiteral("frmNameConflict"));
    box->SetFormTitle(Text(Lng::lng_FileOp_ConflictTitle));
    box->SetFormCaption(FillPlaceholder(Text(Lng::lng_FileOp_ConflictText), QLatin1StringView("%s"), target));
    box->SetButton(1, mrYes, Text(Lng::lng_FileOp_btnReplace));
    box->SetButton(2, mrNo, Text(Lng::lng_FileOp_btnSkip));
    box->SetButton(3, mrCancel, Text(Lng::lib_lng_btn_Cancel));
    // The results mrYes, mrNo and mrCancel set here are what AskAboutName maps back to Replace,
    // Skip and Cancel.
    box->SetButtonsVisible(3);
    return box;
}

TFileOperationReport RunFileOperation(TFileOperationKind kind, const QStringList& items, const QString& destination,
                                      QWidget* parent) {
    TFileOperationForm form(kind, parent);
    QDialog* shown = form.Dialog();
    // Shared with the worker. It is set by Cancel or by an early close, and read by the operation
    // and by AskConflict.
    std::atomic<bool> stop{false};
    QPushButton* cancel = form.CancelButton();
    // Disabled after the first click; the window itself closes only when the worker ends and
    // accept runs.
    QObject::connect(cancel, &QPushButton::clicked, shown, [&stop, cancel] {
        stop = true;
        cancel->setEnabled(false);
    });

    TFileOperation operation(kind, items, destination);
    // Runs on the worker thread; invokeMethod with the window as context delivers the update on
    // the main thread. The form is captured by reference, and the queued calls are tied to its
    // window.
    operation.Progress = [shown, &form](const TFileOperationProgress& progress) {
        QMetaObject::invokeMethod(shown, [&form, progress] { form.ShowProgress(progress); });
    };
    operation.AskConflict = [shown, &stop](const QString& target) {
        TConflictAnswer answer = TConflictAnswer::Cancel;
        // The worker blocks until the main thread has run this. Once stop is set, no question is
        // shown and the answer stays Cancel.
        RunOnMainThread([&] {
            if (!stop)
                answer = AskAboutName(target, shown);
        });
        return answer;
    };

    TFileOperationReport report;
    // The worker writes report; it is read only after the wait below.
    std::unique_ptr<QThread> worker(QThread::create([&] { report = operation.Run(stop); }));
    // The window closes itself when the worker ends.
    QObject::connect(worker.get(), &QThread::finished, shown, &QDialog::accept);
    worker->start();
    // The modal loop is where the worker's progress and conflict requests are served.
    shown->exec();
    // Closed before the work ended: it stops at its next check, and the
    // questions it may still ask are answered here meanwhile.
    if (!worker->isFinished())
        stop = true;
    // Keeps running main-thread requests, such as a pending conflict question, so a worker waiting
    // on one does not wait forever.
    ServeMainThreadWhile([&worker] { return !worker->isFinished(); });
    worker->wait();

    // Failures are listed one per line after a fixed lead text.
    if (!report.Failures.isEmpty())
        MessageQuestion(Text(Lng::lib_lng_Dlg_Title_Warning),
                        Text(Lng::lng_FileOp_Failures) + QStringLiteral("\n\n") + report.Failures.join(QLatin1Char('\n')),
                        mqOk, parent);
    return report;
}
