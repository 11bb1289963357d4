/*
 * Manages popup notifications: it builds their image lists, creates a form for each record, stacks
 * the forms in columns from the bottom-right of the work area and re-stacks them on a timer. A
 * global pointer set by the manager's constructor lets the free functions reach it. Records live
 * on the heap and belong to the manager's list from Show until CloseNotification or the destructor
 * deletes them. Show sizes the form before placing it, and placing refuses to re-enter itself
 * through pNowRebuildPosition.
 */
#include "gui/notify/notifications.h"

#include "gui/images/image_list.h"
#include "gui/notify/notification_form.h"
#include "gui/ui/link_controls.h"
#include "gui/ui/program_link_style.h"
#include "gui/util/window_helpers.h"

#include <QImage>

namespace {

// The manager the free functions use: set by the most recently built manager and cleared only by
// that same manager's destructor.
TLumoNotificationSettings* gCurrent = nullptr;

constexpr int kRestackIntervalMs = 6000;
constexpr int kGap = 10;

// With no live manager, or during shutdown, the record is deleted here, because nothing else owns
// it yet.
void Open(TNotification* note) {
    TLumoNotificationSettings* manager = TLumoNotificationSettings::Current();
    if (!manager || manager->pNowDestroy) {
        delete note;
        return;
    }
    manager->Show(note);
}

// Closed ranges: popups that merely touch count as overlapping, so the gap
// between them is always kept.
bool RangesMeet(int top1, int height1, int top2, int height2) {
    // A popup at 100 with height 50 and one at 150 meet (100 <= 150 + h2 and 150 <= 150), so the
    // second is moved and the gap stays.
    return top1 <= top2 + height2 && top2 <= top1 + height1;
}

// A disabled link's picture: the same shapes in grey, faded.
QPixmap GreyedPixmap(const QPixmap& pixmap) {
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            // Each colour becomes its grey value and alpha is halved, so the disabled picture
            // looks faded.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
    QPixmap greyed = QPixmap::fromImage(image);
    // Keeps the source's ratio, so the greyed copy has the same logical size.
    greyed.setDevicePixelRatio(pixmap.devicePixelRatio());
    return greyed;
}

} // namespace

std::unique_ptr<TLumoImageList> MakeNotificationImageList() {
    // Added in the order that matches the kNotificationImage constants, Info to Update.
    auto list = std::make_unique<TLumoImageList>(32, 32);
    list->Add(QStringLiteral("Notification_Info"), EProgramImage::NotificationInfo);
    list->Add(QStringLiteral("Notification_Warning"), EProgramImage::NotificationWarning);
    list->Add(QStringLiteral("Notification_Error"), EProgramImage::NotificationError);
    list->Add(QStringLiteral("Notification_Update"), EProgramImage::NotificationUpdate);
    return list;
}

std::unique_ptr<TLumoImageList> MakeNotificationLinkImageList() {
    auto list = std::make_unique<TLumoImageList>(16, 16);
    const std::pair<const char*, EProgramImage> images[] = {{"Download_01", EProgramImage::LinkDownload},
                                                             {"Restart_01", EProgramImage::LinkRetry},
                                                             {"Install_01", EProgramImage::LinkInstall}};
    // Each link adds three entries in Hot, Normal, Disabled order, which gives the header's
    // starting indices 0, 3 and 6.
    for (const auto& [name, image] : images) {
        const QString base = QString::fromLatin1(name);
        list->Add(base + QStringLiteral("_Hot"), image);
        const int normal = list->Add(base + QStringLiteral("_Normal"), image);
        // The disabled form is derived from the normal form's drawn pixmap, so it must be added
        // after it.
        list->Add(base + QStringLiteral("_Disabled"), GreyedPixmap(list->Pixmap(normal)));
    }
    return list;
}

TLumoNotificationSettings::TLumoNotificationSettings(QObject* parent)
    : QObject(parent), fStandardImages(MakeNotificationImageList()) {
    // Points at the owned standard list; a caller may point elsewhere, while fStandardImages keeps
    // the default alive.
    pMainImageList = fStandardImages.get();
    fPlainLinkStyle = std::make_unique<TProgramLinkStyle>();
    pLinkStyle = fPlainLinkStyle->Style();
    pSetNewPositionTimer.setInterval(kRestackIntervalMs);
    // Show and placing start the timer and closing the last popup stops it, so RestackAll runs
    // only while popups are open.
    connect(&pSetNewPositionTimer, &QTimer::timeout, this, &TLumoNotificationSettings::RestackAll);
    // Makes this manager the one Current returns and the free functions use.
    gCurrent = this;
}

TLumoNotificationSettings::~TLumoNotificationSettings() {
    pSetNewPositionTimer.stop();
    for (TNotification* note : NotificationList) {
        // The form's Report link is cleared before the form and then the record are deleted, in
        // the same order CloseNotification uses.
        if (note->ReportForm) {
            note->ReportForm->Report = nullptr;
            delete note->ReportForm.data();
        }
        delete note;
    }
    NotificationList.clear();
    fPlainLinkStyle.reset();
    // Only the current manager resets the global, so destroying an older manager leaves a newer
    // one in place.
    if (gCurrent == this)
        gCurrent = nullptr;
}

TLumoNotificationSettings* TLumoNotificationSettings::Current() {
    return gCurrent;
}

void TLumoNotificationSettings::SetDefaultFormSize(int nWidth, int nHeight, int nTopBegin) {
    dftWidth = nWidth;
    dftHeight = nHeight;
    dftTop = nTopBegin;
}

void TLumoNotificationSettings::SetFonts(const QFont& nTitle, const QFont& nText) {
    fntTitle = nTitle;
    fntText = nText;
}

void TLumoNotificationSettings::NowDestroy() {
    pNowDestroy = true;
}

void TLumoNotificationSettings::Show(TNotification* note) {
    if (pNowDestroy) {
        delete note;
        return;
    }
    // A negative Time takes the manager's default: with fDefaultShowTime 5, a -1 becomes 5
    // seconds.
    if (note->Time < 0)
        note->Time = fDefaultShowTime;
    auto* form = new tfm_NotificationForm(*this, *note);
    note->ReportForm = form;
    // Sizes taken before the form is shown; they can change once the window manager frames it.
    note->frmWidth = form->frameGeometry().width();
    note->frmHeight = form->frameGeometry().height();
    NotificationList.append(note);
    // Places only the new popup: the others keep their places, and the new one takes the first
    // free slot beside them.
    PlaceNotifications(note);
    form->show();
    form->raise();
    // Shown, the window has its frame: the stacking goes by the size on screen.
    if (form->frameGeometry().size() != QSize(note->frmWidth, note->frmHeight)) {
        note->frmWidth = form->frameGeometry().width();
        note->frmHeight = form->frameGeometry().height();
        PlaceNotifications(note);
    }
    // The close countdown starts only after the popup is placed and shown.
    form->StartCloseTimer();
    pSetNewPositionTimer.start();
}

void TLumoNotificationSettings::PlaceNotifications(TNotification* nOnly) {
    // Re-entry guard: a move made during placing must not start a second placing; during shutdown
    // nothing is moved.
    if (pNowRebuildPosition || pNowDestroy)
        return;
    const QRect area = WorkAreaRect();
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    pNowRebuildPosition = true;
    // Stopped so a restack cannot fire halfway through; it is restarted at the end if popups
    // remain.
    pSetNewPositionTimer.stop();

    // With nOnly, only that popup moves; otherwise each listed popup is placed again in list
    // order, so earlier ones take the lower slots.
    const QList<TNotification*> toPlace = nOnly ? QList<TNotification*>{nOnly} : NotificationList;
    for (TNotification* p : toPlace) {
        // A window manager may have framed the window since it was built; the
        // stacking goes by the size on screen.
        if (p->ReportForm && p->ReportForm->isVisible()) {
            p->frmWidth = p->ReportForm->frameGeometry().width();
            p->frmHeight = p->ReportForm->frameGeometry().height();
        }
        // The starting slot is the bottom-right corner, kGap from both edges: an area of 0,0 1920
        // x 1040 and a 318 x 118 popup give x 1592 and y 912.
        int x = right - p->frmWidth - kGap;
        int y = bottom - p->frmHeight - kGap;
        bool conflict = true;
        while (conflict) {
            conflict = false;
            for (const TNotification* q : NotificationList) {
                // Only popups already placed in the same column (same x) can conflict; a PosX or
                // PosY of 0 marks one not placed yet.
                if (q == p || q->PosX == 0 || q->PosY == 0 || q->PosX != x)
                    continue;
                if (!RangesMeet(y, p->frmHeight, q->PosY, q->frmHeight))
                    continue;
                // Moves above the blocker with the gap: a blocker at y 912 gives 912 - 118 - 10 =
                // 784.
                y = q->PosY - p->frmHeight - kGap;
                // The column is full: go back to the bottom, one column left of the blocker, for
                // example x 1592 - 318 - 10 = 1264.
                if (y < area.y()) {
                    y = bottom - p->frmHeight - kGap;
                    x = q->PosX - p->frmWidth - kGap;
                }
                // The scan starts again from the first popup, because the new slot may meet one
                // that was already checked.
                conflict = true;
                break;
            }
        }
        // Recorded even without a form, so later popups stack against this one.
        p->PosX = x;
        p->PosY = y;
        if (p->ReportForm)
            p->ReportForm->move(x, y);
    }

    pNowRebuildPosition = false;
    if (!NotificationList.isEmpty())
        pSetNewPositionTimer.start();
}

void TLumoNotificationSettings::RestackAll() {
    PlaceNotifications(nullptr);
}

void TLumoNotificationSettings::CloseNotification(TNotification* note) {
    // Unknown or already closed records are ignored, so closing the same record twice does
    // nothing.
    if (!note || !NotificationList.contains(note))
        return;
    if (tfm_NotificationForm* form = note->ReportForm) {
        // Stops the form's own countdown and cuts its link to the record before the record is
        // deleted below.
        form->tmrClose.stop();
        form->Report = nullptr;
        form->hide();
        // The close may come from inside one of the window's own handlers
        // (its close box, its link): the window goes once they have returned.
        form->deleteLater();
    }
    // Removed from the list before it is deleted, so no later pass over the list meets a freed
    // record.
    NotificationList.removeAll(note);
    if (NotificationList.isEmpty())
        pSetNewPositionTimer.stop();
    else if (!pNowDestroy)
        pSetNewPositionTimer.start();
    // The record is freed now; only the form outlives this call, until the event loop deletes it.
    delete note;
}

void ShowNotification(const QString& Title, const QString& Text, int ImgIndex, int Time) {
    // Handed to Open, which either shows the record or deletes it.
    auto* note = new TNotification;
    note->Title = Title;
    note->Text = Text;
    note->ImgIndex = ImgIndex;
    note->Time = Time;
    Open(note);
}

void ShowLinkNotification(const QString& Title, const QString& Text, const QString& LinkText, int ImgIndex,
                          int LinkImgIndex, int Time, int LinkTag, std::function<void(TNotification&)> LinkClick) {
    auto* note = new TNotification;
    note->Title = Title;
    note->Text = Text;
    note->LinkText = LinkText;
    note->ImgIndex = ImgIndex;
    note->LinkImgIndex = LinkImgIndex;
    note->Time = Time;
    note->LinkTag = LinkTag;
    // Moved into the record, so the click handler lives as long as the popup's data.
    note->LinkClick = std::move(LinkClick);
    Open(note);
}

void HideAllNotifies() {
    TLumoNotificationSettings* manager = TLumoNotificationSettings::Current();
    if (!manager)
        return;
    // CloseNotification takes the record out of the list, so taking the first each time empties
    // it.
    while (!manager->NotificationList.isEmpty())
        manager->CloseNotification(manager->NotificationList.first());
}
