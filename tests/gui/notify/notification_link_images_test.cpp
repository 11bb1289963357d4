// The pictures of the popups' links: three states per picture at the indices
// the callers name.

#include "gui/images/image_list.h"
#include "gui/notify/notifications.h"

#include <QImage>

#include <gtest/gtest.h>

// Nine images: three pictures, each stored as Hot, Normal and Disabled at its index, index + 1 and
// index + 2.
TEST(NotificationLinkImages, EachPictureComesInItsThreeStatesAtItsIndex) {
    const std::unique_ptr<TLumoImageList> list = MakeNotificationLinkImageList();
    ASSERT_EQ(list->Count(), 9);
    const std::pair<const char*, int> pictures[] = {
        {"Download_01", kLinkImageDownload}, {"Restart_01", kLinkImageRetry}, {"Install_01", kLinkImageInstall}};
    for (const auto& [name, index] : pictures) {
        const QString base = QString::fromLatin1(name);
        EXPECT_EQ(list->IndexOf(base + "_Hot"), index);
        EXPECT_EQ(list->IndexOf(base + "_Normal"), index + 1);
        EXPECT_EQ(list->IndexOf(base + "_Disabled"), index + 2);
        // Both states are converted to ARGB32 so the per-pixel channel reads compare like with
        // like.
        const QImage normal = list->Pixmap(index + 1).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage disabled = list->Pixmap(index + 2).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(normal.size(), disabled.size());
        // The disabled state is the same shape without colour.
        int coloured = 0;
        for (int y = 0; y < disabled.height(); ++y)
            for (int x = 0; x < disabled.width(); ++x) {
                const QRgb d = disabled.pixel(x, y);
                EXPECT_EQ(qRed(d), qGreen(d)) << name;
                EXPECT_EQ(qGreen(d), qBlue(d)) << name;
                // A disabled pixel is fully transparent exactly where the normal one has alpha 0
                // or 1, so both states share one outline.
                EXPECT_EQ(qAlpha(d) == 0, qAlpha(normal.pixel(x, y)) <= 1) << name;
                const QRgb n = normal.pixel(x, y);
                coloured += qAlpha(n) > 0 && (qRed(n) != qGreen(n) || qGreen(n) != qBlue(n));
            }
        // More than ten truly coloured pixels in the normal state show it is not grey already, so
        // the grey check above means something.
        EXPECT_GT(coloured, 10) << name;
    }
}
