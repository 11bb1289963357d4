/*
 * Builds the status strip from three link hosts that share one TProgramLinkStyle owned by this
 * widget. A stretch pushes them to the right, with sunken vertical separators between them. The
 * update link and its separator are shown and hidden together. SetMenus makes the other two links
 * open popup menus. The destructor deletes the hosts before fStyle is destroyed, since they use
 * it.
 */
#include "gui/app/status_bar_links.h"

#include "gui/ui/link_controls.h"
#include "gui/ui/link_host.h"
#include "gui/ui/program_link_style.h"

#include <QFrame>
#include <QHBoxLayout>

namespace {

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(13);
    return line;
}

} // namespace

TStatusBarLinks::TStatusBarLinks(QWidget* parent)
    : QWidget(parent), fStyle(std::make_unique<TProgramLinkStyle>()) {
    // The desktop's own font: the captions read like the rest of the window.
    fStyle->Style()->FFont = font();
    fUpdate = NewLinkHost(fStyle->Style(), "lnkUpdateAvailable", this);
    fUpdateSeparator = Separator(this);
    fNewProfile = NewLinkHost(fStyle->Style(), "lnkNewProfile", this);
    fSettings = NewLinkHost(fStyle->Style(), "lnkSettings", this);
    // Only the update link reports clicks through a signal; the other two get their menus in
    // SetMenus.
    fUpdate->Link()->SetOnClick([this](TLumo_Link&) { emit updateClicked(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 10, 0);
    layout->setSpacing(8);
    // The stretch takes up all spare width, so the links sit at the right edge.
    layout->addStretch(1);
    layout->addWidget(fUpdate, 0, Qt::AlignVCenter);
    layout->addWidget(fUpdateSeparator, 0, Qt::AlignVCenter);
    layout->addWidget(fNewProfile, 0, Qt::AlignVCenter);
    layout->addWidget(Separator(this), 0, Qt::AlignVCenter);
    layout->addWidget(fSettings, 0, Qt::AlignVCenter);
    setFixedHeight(kHeight);
}

// The hosts remove their links while the style they use still stands.
TStatusBarLinks::~TStatusBarLinks() {
    // Qt takes a deleted child out of its parent's list, so QWidget's own cleanup does not delete
    // these hosts a second time.
    delete fUpdate;
    delete fNewProfile;
    delete fSettings;
}

void TStatusBarLinks::SetTexts(const QString& settings, const QString& newProfile, const QString& updateAvailable) {
    fSettings->Link()->SetCaption(settings);
    fNewProfile->Link()->SetCaption(newProfile);
    fUpdate->Link()->SetCaption(updateAvailable);
}

void TStatusBarLinks::SetMenus(QMenu* settings, QMenu* newProfile) {
    // Both links get the same treatment: their menu, then the command that opens it.
    for (auto [host, menu] : {std::pair{fSettings, settings}, std::pair{fNewProfile, newProfile}}) {
        host->Link()->SetPopupMenu(menu);
        host->Link()->SetCommand(lnkCommand_OpenPopup);
    }
}

void TStatusBarLinks::SetUpdateVisible(bool visible) {
    fUpdate->setVisible(visible);
    fUpdateSeparator->setVisible(visible);
}

// 31 pixels while the main window is maximized, 23 otherwise.
void TStatusBarLinks::SetMaximized(bool maximized) { setFixedHeight(maximized ? kMaximizedHeight : kHeight); }

TLumo_Link* TStatusBarLinks::SettingsLink() const { return fSettings->Link(); }
TLumo_Link* TStatusBarLinks::NewProfileLink() const { return fNewProfile->Link(); }
TLumo_Link* TStatusBarLinks::UpdateLink() const { return fUpdate->Link(); }
