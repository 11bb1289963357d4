// Where a drive is mounted when present: fstab's mount points and the
// automounter's folders; a storage path below one of them while nothing is
// mounted there lies on the disk beneath.

#include "os/mount_places.h"

#include <gtest/gtest.h>

namespace {

TEST(MountPlaces, FstabMountPointsWithoutCommentsSwapOrRoot) {
    const char* text = "# /etc/fstab: static file system information.\n"
                       "UUID=1234-ABCD /               ext4    errors=remount-ro 0       1\n"
                       "UUID=5678      none            swap    sw              0       0\n"
                       "/dev/sdb1\t/mnt/backup\text4\tnoauto,user\t0\t2\n"
                       "LABEL=My\\040Disk /mnt/My\\040Disk/ vfat defaults 0 0\n"
                       "   \n"
                       "broken-line\n"
                       "proc /proc proc defaults 0 0\n";
    EXPECT_EQ(os::ParseFstabMountPoints(text),
              (std::vector<std::string>{"/mnt/backup", "/mnt/My Disk", "/proc"}));
    EXPECT_TRUE(os::ParseFstabMountPoints("").empty());
}

TEST(MountPlaces, TheDeepestExpectedPlaceThatIsNotMounted) {
    const std::vector<std::string> expected{"/mnt/backup", "/srv/data/"};
    struct Case {
        const char* path;
        std::vector<std::string> mounted;
        const char* place;
    };
    const Case cases[] = {
        {"/mnt/backup/docs/", {"/"}, "/mnt/backup"},
        {"/mnt/backup", {"/"}, "/mnt/backup"},
        {"/mnt/backup/docs/", {"/", "/mnt/backup"}, ""},
        // A drive mounted deeper holds the path, whatever is above it.
        {"/mnt/backup/inner/x/", {"/", "/mnt/backup/inner"}, ""},
        {"/mnt/backupX/docs/", {"/"}, ""},
        {"/srv/data/a/", {"/"}, "/srv/data"},
        {"/srv/data/a/", {"/", "/srv/data/"}, ""},
        {"/media/ann/USB/backup/", {"/"}, "/media/ann/USB"},
        {"/media/ann/USB/backup/", {"/", "/media/ann/USB"}, ""},
        {"/run/media/ann/Disk/b/", {"/"}, "/run/media/ann/Disk"},
        {"/media/ann/", {"/"}, ""},
        {"/home/ann/backup/", {"/"}, ""},
        {"relative/path", {"/"}, ""},
        {"", {"/"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::UnmountedPlaceAboveIn(c.path, c.mounted, expected), c.place) << c.path;
}

} // namespace
