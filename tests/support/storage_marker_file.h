#pragma once

// The hidden marker a run leaves at the top of each storage folder: it
// belongs to the folder, not to the tree the folder mirrors, so the listings
// that compare trees (TreeListingWithTimes, FileNamesIn, DeepListing) leave
// it out; the tests of the marker look at it themselves.

#include <QString>

inline constexpr char kStorageMarkerFile[] = ".norvane-backup-storage";

// TreeListingWithTimes with the markers too: for proving nothing at all was
// written below folder.
QString TreeListingWithTimesAndMarkers(const QString& folder);
