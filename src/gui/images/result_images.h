#pragma once

#include "profiles/enums.h"

#include <QPixmap>

// The small images of the result lists: the program's own folder and file
// pictures, one status picture per entry state and the error mark. Each comes
// in a normal and a muted variant (for selected and excluded rows), drawn for
// the device pixel ratio asked for and kept once drawn. Main thread only.
enum class EResultImage {
    Folder,
    File,
    StatusNone,
    StatusModified,
    StatusToDelete,
    StatusNew,
    StatusOk,
    StatusActive,
    ErrorMark,
};

QPixmap ResultPixmap(EResultImage image, int logicalSize, qreal devicePixelRatio, bool muted = false);

// The status picture of an entry state.
EResultImage StatusImage(TLumo_FileStatus status);
