// Pictures of the update check's popups as the program shows them: a newer
// version with its download link, the up-to-date notice, a failed check with
// "Try again" and a finished download with "Install!".

#include "popup_picture.h"
#include "shot_registry.h"

#include "gui/images/image_list.h"
#include "gui/notify/notifications.h"
#include "gui/ui/program_link_style.h"
#include "gui/update/update_popups.h"
#include "update/update_notices.h"
#include "update/update_version.h"
#include "util/date_time.h"


namespace {

std::unique_ptr<QWidget> UpdateNotices(TShotEnv&) {
    TLumoNotificationSettings manager;
    // Without a window manager the caption is not drawn: the title goes inside.
    SetUpShotPopups(manager, true);
    const std::unique_ptr<TLumoImageList> linkImages = MakeNotificationLinkImageList();
    TProgramLinkStyle linkStyle(linkImages.get());
    manager.pLinkStyle = linkStyle.Style();

    TLumo_UpdateVersion offered;
    offered.FVersion = QStringLiteral("2.6.0.0");
    offered.MakeVersionMini();
    offered.FDate = EncodeDate(2024, 2, 5);
    TUpdatePopups popups;
    for (TUpdateNotice notice : {ReadyToInstallNotice(), CheckErrorNotice(), ActualNotice(0),
                                 NewVersionNotice(TLumo_UpdateType::utApplication, offered)}) {
        notice.Time = 0; // the picture is taken after the informational one would have closed
        popups.ShowUpdateNotice(notice);
    }
    return PictureOfPopups(manager);
}

const TShotRegistrar kUpdateNotices("update_notices", UpdateNotices);

} // namespace
