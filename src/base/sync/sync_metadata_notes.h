#pragma once

#include <QString>
#include <QStringList>

#include <map>

// The kinds of metadata a run's storages could not hold, each noted once per
// run with the first storage folder that refused it, for the run's text.
class TMetadataNotes {
public:
    // notHeld: kMeta* bits (os/file_metadata.h) refused by the storage storageRoot.
    void Add(unsigned notHeld, const QString& storageRoot);
    bool empty() const { return fFirstRoot.empty(); }
    // One sentence per kind, in the current language (main thread).
    QStringList Texts() const;

private:
    std::map<unsigned, QString> fFirstRoot; // by kind bit
};
