#include "gui/util/file_operation_dialog.h"

#include "gui/ui/dialog_frame.h"
#include "gui/ui/message_box.h"
#include "gui/ui/standard_dialogs.h"
#include "lang/language.h"
#include "profiles/task_texts.h"
#include "util/main_thread.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 130;
constexpr int kLeft = 16;

QString Text(Lng key) { return LngText(key); }

Lng TitleOf(TFileOperationKind kind) {
    switch (kind) {
    case TFileOperationKind::Copy: return Lng::lng_FileOp_TitleCopy;
    case TFileOperationKind::Move: return Lng::lng_FileOp_TitleMove;
    case TFileOperationKind::Trash: break;
    }
    return Lng::lng_FileOp_TitleTrash;
}

// Replace, Skip or Cancel for a name taken at the destination; closing the
// box counts as Cancel.
TConflictAnswer AskAboutName(const QString& target, QWidget* parent) {
    tfm_MessageBox box(parent);
    box.sForm->setObjectName(QStringLiteral("frmNameConflict"));
    box.SetFormTitle(Text(Lng::lng_FileOp_ConflictTitle));
    box.SetFormCaption(FillPlaceholder(Text(Lng::lng_FileOp_ConflictText), QLatin1StringView("%s"), target));
    box.SetButton(1, mrYes, Text(Lng::lng_FileOp_btnReplace));
    box.SetButton(2, mrNo, Text(Lng::lng_FileOp_btnSkip));
    box.SetButton(3, mrCancel, Text(Lng::lib_lng_btn_Cancel));
    box.SetButtonsVisible(3);
    switch (box.ShowModal()) {
    case mrYes: return TConflictAnswer::Replace;
    case mrNo: return TConflictAnswer::Skip;
    default: return TConflictAnswer::Cancel;
    }
}

QString ProgressText(const TFileOperationProgress& progress) {
    QString text = FillPlaceholder(Text(Lng::lng_FileOp_Progress), QLatin1StringView("%s"), progress.Name);
    text = FillPlaceholder(text, QLatin1StringView("%d"), QString::number(progress.Item + 1));
    return FillPlaceholder(text, QLatin1StringView("%d"), QString::number(progress.ItemCount));
}

} // namespace

TFileOperationReport RunFileOperation(TFileOperationKind kind, const QStringList& items, const QString& destination,
                                      QWidget* parent) {
    std::unique_ptr<QDialog> form(CreateDialogForm(Text(TitleOf(kind)), kWidth, kHeight, parent));
    form->setObjectName(QStringLiteral("frmFileOperation"));
    QFrame* band = AddBottomBand(form.get());
    QLabel* item = AddLabel(form.get(), QString(), 16, kLeft);
    item->setObjectName(QStringLiteral("lblItem"));
    item->setFixedWidth(kWidth - 2 * kLeft);
    auto* bar = new QProgressBar(form.get());
    bar->setObjectName(QStringLiteral("pbProgress"));
    bar->setGeometry(kLeft, 42, kWidth - 2 * kLeft, 18);
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    QPushButton* cancel = AddButton(band, Text(Lng::lib_lng_btn_Cancel), kDialogButtonTop, 0, kDialogButtonWidth);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    PlaceBandButtons(form.get(), {cancel}, false, 0);

    std::atomic<bool> stop{false};
    QObject::connect(cancel, &QPushButton::clicked, form.get(), [&stop, cancel] {
        stop = true;
        cancel->setEnabled(false);
    });

    TFileOperation operation(kind, items, destination);
    QDialog* shown = form.get();
    operation.Progress = [shown, item, bar](const TFileOperationProgress& progress) {
        QMetaObject::invokeMethod(shown, [item, bar, progress] {
            item->setText(ProgressText(progress));
            const int count = std::max(progress.ItemCount, 1);
            bar->setValue((progress.Item * 1000 + progress.ItemPercent * 10) / count);
        });
    };
    operation.AskConflict = [shown, &stop](const QString& target) {
        TConflictAnswer answer = TConflictAnswer::Cancel;
        RunOnMainThread([&] {
            if (!stop)
                answer = AskAboutName(target, shown);
        });
        return answer;
    };

    TFileOperationReport report;
    std::unique_ptr<QThread> worker(QThread::create([&] { report = operation.Run(stop); }));
    QObject::connect(worker.get(), &QThread::finished, shown, &QDialog::accept);
    worker->start();
    form->exec();
    // Closed before the work ended: it stops at its next check, and the
    // questions it may still ask are answered here meanwhile.
    if (!worker->isFinished())
        stop = true;
    ServeMainThreadWhile([&worker] { return !worker->isFinished(); });
    worker->wait();
    form.reset();

    if (!report.Failures.isEmpty())
        MessageQuestion(Text(Lng::lib_lng_Dlg_Title_Warning),
                        Text(Lng::lng_FileOp_Failures) + QStringLiteral("\n\n") + report.Failures.join(QLatin1Char('\n')),
                        mqOk, parent);
    return report;
}
