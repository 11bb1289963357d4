#include "gui/ui/result_window_base.h"

#include "app/app_context.h"
#include "app/window_commands.h"
#include "gui/images/program_images.h"
#include "gui/ui/result_bottom_panel.h"
#include "gui/ui/result_list_view.h"
#include "lang/language.h"

#include <QVBoxLayout>

TResultWindowBase::TResultWindowBase(TAppContext& context, QString uid, QAbstractItemView::SelectionMode selection,
                                     QPoint iconPosition, QSize size, QSize minimumSize)
    : QWidget(nullptr), fContext(context), fUID(std::move(uid)),
      fList(new TResultListView(selection, this)), fBottom(new TResultBottomPanel(iconPosition, this)),
      fHistoryItem(new QAction(this)) {
    fHistoryItem->setObjectName(QStringLiteral("miHistory"));
    fHistoryItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    fHistoryItem->setShortcutContext(Qt::WindowShortcut);
    fHistoryItem->setText(LngText(Lng::lng_History_miHistory));
    addAction(fHistoryItem);
    connect(fHistoryItem, &QAction::triggered, this, [this] { emit HistoryRequested(fUID); });
    setWindowIcon(ProgramIcon(EProgramImage::ProgramIcon));
    resize(size);
    setMinimumSize(minimumSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fList, 1);
    layout->addWidget(fBottom);

    if (const std::optional<TGL_Profile> row = ProfileRow(context, fUID))
        setWindowTitle(row->txtTitle);
    connect(&context.Events(), &TEngineEvents::profileChanged, this,
            [this](const QString& changed, const TGL_Profile& row) {
                if (changed == fUID && windowTitle() != row.txtTitle)
                    setWindowTitle(row.txtTitle);
            });
    connect(&context.Events(), &TEngineEvents::resultLinksRemoved, this, [this](const QString& removed) {
        if (removed == fUID)
            fBottom->RemoveLinks();
    });
}
