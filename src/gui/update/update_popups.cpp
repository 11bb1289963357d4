/*
 * Turns each update notice into a popup. A notice without link text becomes a plain notification.
 * Any other notice becomes a link notification whose picture index comes from UpdateLinkImageIndex
 * and whose click runs the notice's callback when one is set.
 */
#include "gui/update/update_popups.h"

#include "gui/notify/notifications.h"

int UpdateLinkImageIndex(TUpdateLinkImage image) {
    switch (image) {
    case TUpdateLinkImage::ulDownload: return kLinkImageDownload;
    case TUpdateLinkImage::ulRetry: return kLinkImageRetry;
    case TUpdateLinkImage::ulInstall: return kLinkImageInstall;
    case TUpdateLinkImage::ulNone: break;
    }
    // ulNone, and any value outside the enumerators, falls out of the switch and maps to -1.
    return -1;
}

void TUpdatePopups::ShowUpdateNotice(const TUpdateNotice& notice) {
    if (notice.LinkText.isEmpty()) {
        ShowNotification(notice.Title, notice.Text, kNotificationImageUpdate, notice.Time);
        return;
    }
    ShowLinkNotification(notice.Title, notice.Text, notice.LinkText, kNotificationImageUpdate,
                         UpdateLinkImageIndex(notice.LinkImage), notice.Time, 0,
                         [click = notice.LinkClick](TNotification&) {
                             if (click)
                                 click();
                         });
}
