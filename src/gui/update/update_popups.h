#pragma once

#include "update/update_notices.h"

// Shows the update check's notices as popups: every one with the update
// image, links with the picture of what they do.
class TUpdatePopups : public IUpdateNotices {
public:
    void ShowUpdateNotice(const TUpdateNotice& notice) override;
};

// The index of a link's picture in the popups' link images.
int UpdateLinkImageIndex(TUpdateLinkImage image);
