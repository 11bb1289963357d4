/*
 * Builds the parts every result window shares and ties its caption and bottom links to its
 * profile. The constructor stacks the list, which takes all spare height, over the bottom panel.
 * It then listens to the engine's events, filtered by the window's UID: a changed profile retitles
 * the window, and a removal of result links clears the panel's captions. ProfileWindowItem creates
 * window-wide actions that re-emit a chosen signal with the UID.
 */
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
      fHistoryItem(ProfileWindowItem("miHistory", Lng::lng_History_miHistory, &TResultWindowBase::HistoryRequested)),
      fRestoreItem(ProfileWindowItem("miRestore", Lng::lng_Restore_miRestore, &TResultWindowBase::RestoreRequested)) {
    // Ctrl+H works anywhere in this window, because ProfileWindowItem gives the action a window
    // shortcut context and adds it to the window.
    fHistoryItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    setWindowIcon(ProgramIcon(EProgramImage::ProgramIcon));
    resize(size);
    setMinimumSize(minimumSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fList, 1);
    layout->addWidget(fBottom);

    // A profile without a row leaves the title empty until profileChanged brings one.
    if (const std::optional<TGL_Profile> row = ProfileRow(context, fUID))
        setWindowTitle(row->txtTitle);
    connect(&context.Events(), &TEngineEvents::profileChanged, this,
            [this](const QString& changed, const TGL_Profile& row) {
                // The title is set only when it differs, so other changes to the profile leave it
                // untouched.
                if (changed == fUID && windowTitle() != row.txtTitle)
                    setWindowTitle(row.txtTitle);
            });
    connect(&context.Events(), &TEngineEvents::resultLinksRemoved, this, [this](const QString& removed) {
        if (removed == fUID)
            fBottom->RemoveLinks();
    });
}

QAction* TResultWindowBase::ProfileWindowItem(const char* name, Lng text,
                                              void (TResultWindowBase::*signal)(const QString&)) {
    auto* item = new QAction(this);
    item->setObjectName(QLatin1String(name));
    item->setShortcutContext(Qt::WindowShortcut);
    item->setText(LngText(text));
    addAction(item);
    // The pointer to member lets both actions share this code; the lambda emits whichever signal
    // was passed, with the window's UID.
    connect(item, &QAction::triggered, this, [this, signal] { emit(this->*signal)(fUID); });
    return item;
}
