/*
 * Keeps, per kind of metadata, the first storage folder that refused it, and turns each into one
 * sentence for the run's text. try_emplace stores only the first root of a kind, so later refusals
 * of it change nothing.
 */
#include "sync/sync_metadata_notes.h"

#include "lang/language.h"
#include "os/file_metadata.h"
#include "profiles/task_texts.h"

void TMetadataNotes::Add(unsigned notHeld, const QString& storageRoot) {
    for (const unsigned kind : {os::kMetaOwners, os::kMetaModes, os::kMetaAttributes, os::kMetaAcls})
        if ((notHeld & kind) != 0)
            fFirstRoot.try_emplace(kind, storageRoot);
}

QStringList TMetadataNotes::Texts() const {
    QStringList texts;
    for (const auto& [kind, root] : fFirstRoot) {
        // Any kind other than owners, modes or attributes gets the ACL sentence.
        const Lng key = kind == os::kMetaOwners       ? Lng::lng_Global_StorageNoOwners
                        : kind == os::kMetaModes      ? Lng::lng_Global_StorageNoModes
                        : kind == os::kMetaAttributes ? Lng::lng_Global_StorageNoAttributes
                                                      : Lng::lng_Global_StorageNoAcls;
        texts << FillPlaceholder(LngText(key), QLatin1StringView("%s"), root);
    }
    return texts;
}
