#pragma once

// Limits that the settings records of several kinds share, declared once so
// that the editor, the loader and import's checks of every kind agree. The
// records inherit them; an empty base adds nothing to a record's size.

// Every kind of profile.
struct TProfileLimits {
    static constexpr int kMaxTitleLength = 90;

    bool operator==(const TProfileLimits&) const = default;
};

// The two kinds that write archives.
struct TArchiveLimits : TProfileLimits {
    static constexpr int kMinCompression = 0;
    static constexpr int kMaxCompression = 9;
    static constexpr int kDefaultCompression = 7;
    static constexpr int kMinSpanSize = 10; // MiB
    static constexpr int kMaxSpanSize = 9999;
    static constexpr int kDefaultSpanSize = 1900;

    bool operator==(const TArchiveLimits&) const = default;
};
