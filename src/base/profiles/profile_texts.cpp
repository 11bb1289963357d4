/*
 * Turns the shared enumerations into display texts. Operations, file states and errors go through
 * the language table, and a kind's name is a fixed word that is never translated. ErrorText puts
 * an error's message into a format supplied by the caller, at its first "%s".
 */
#include "profiles/profile_texts.h"

#include "lang/language.h"

// The switch has a case for every enumerator, so the empty return after it is reached only for a
// value outside the enumeration.
QString OperationText(TLumo_Operation operation) {
    switch (operation) {
    case TLumo_Operation::fsNone: return LngText(Lng::lng_Global_StatusWait);
    case TLumo_Operation::fsQueue: return LngText(Lng::lng_Global_StatusQueue);
    case TLumo_Operation::fsZip: return LngText(Lng::lng_Global_StatusArchive);
    case TLumo_Operation::fsDelete: return LngText(Lng::lng_Global_StatusDelete);
    case TLumo_Operation::fsScriptBefore: return LngText(Lng::lng_MF_txtStatusScriptBefore);
    case TLumo_Operation::fsScriptAfter: return LngText(Lng::lng_MF_txtStatusScriptAfter);
    case TLumo_Operation::fsAnalys: return LngText(Lng::lng_Global_StatusAnalysis);
    case TLumo_Operation::fsCopy: return LngText(Lng::lng_Global_StatusCopy);
    case TLumo_Operation::fsUpload: return LngText(Lng::lng_Global_RemoteUploading);
    }
    return {};
}

QString FileStatusText(TLumo_FileStatus status) {
    switch (status) {
    case TLumo_FileStatus::flsNone: return LngText(Lng::lng_FileStatus_None);
    case TLumo_FileStatus::flsModified: return LngText(Lng::lng_FileStatus_Modified);
    case TLumo_FileStatus::flsToDelete: return LngText(Lng::lng_FileStatus_Deleted);
    case TLumo_FileStatus::flsNew: return LngText(Lng::lng_FileStatus_New);
    // flsActive has no text of its own and shows the same Ok text as flsOk.
    case TLumo_FileStatus::flsOk:
    case TLumo_FileStatus::flsActive: return LngText(Lng::lng_FileStatus_Ok);
    }
    return {};
}

namespace {

// Maps each error to its message key. feDelete has no case of its own and falls through to the
// delete message after the switch, as does feNone, which ErrorText already turns away before
// calling here.
Lng ErrorKey(TLumo_Error error) {
    switch (error) {
    case TLumo_Error::feCanceledByUser: return Lng::lng_Global_ErrStCanceledByUser;
    case TLumo_Error::feFolderCreate: return Lng::lng_Global_ErrStCreateFolder;
    case TLumo_Error::feDeleteTarget: return Lng::lng_Global_ErrStDeleteTarget;
    case TLumo_Error::feArchiving: return Lng::lng_Global_ErrStArchiving;
    case TLumo_Error::feNoZipFolder: return Lng::lng_Global_ErrStNoZipFolder;
    case TLumo_Error::feCleanFolder: return Lng::lng_Global_ErrStCleanFolder;
    case TLumo_Error::feNoDisk: return Lng::lng_Global_ErrStNoDisk;
    case TLumo_Error::feSourceFilesFolder: return Lng::lng_Global_ErrStNoSourceFolder;
    case TLumo_Error::feSourceElements: return Lng::lng_Global_ErrStNoSource;
    case TLumo_Error::feCopy: return Lng::lng_Global_ErrStCopy;
    case TLumo_Error::feOverlappingFolders: return Lng::lng_Global_ErrStOverlappingFolders;
    case TLumo_Error::feRootExcluded: return Lng::lng_Global_ErrStRootExcluded;
    case TLumo_Error::feFolderNotListed: return Lng::lng_Global_ErrStFolderNotListed;
    case TLumo_Error::feArchiveNameTooLong: return Lng::lng_Global_ErrStArchiveNameTooLong;
    case TLumo_Error::feLeftOut: return Lng::lng_Global_ErrStLeftOut;
    case TLumo_Error::feMassDeletion: return Lng::lng_Global_ErrStMassDeletion;
    case TLumo_Error::feReadBack: return Lng::lng_Global_ErrStReadBack;
    case TLumo_Error::feStorageNotFound: return Lng::lng_Global_ErrStStorageNotFound;
    case TLumo_Error::feStorageNotProven: return Lng::lng_Global_ErrStStorageNotProven;
    case TLumo_Error::feRemoteStore: return Lng::lng_Global_ErrStRemote;
    case TLumo_Error::feDelete:
    case TLumo_Error::feNone: break;
    }
    return Lng::lng_Global_ErrStDelete;
}

} // namespace

// Only the first "%s" is replaced: with the format "Error: %s" and feCopy, the result is "Error: "
// followed by the copy message; a format without "%s" comes back unchanged.
QString ErrorText(const QString& format, TLumo_Error error) {
    if (error == TLumo_Error::feNone)
        return {};
    // replace changes the string it works on, so it works on a local copy of format; the message
    // is looked up even when no "%s" is found.
    QString text = format;
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    const QString message = LngText(ErrorKey(error));
    return at < 0 ? text : text.replace(at, 2, message);
}

// bcNone, and any value outside the enumeration, both give "none".
QString ProfileKindName(TBackupClass kind) {
    switch (kind) {
    case TBackupClass::bcSync: return QStringLiteral("sync");
    case TBackupClass::bcZip: return QStringLiteral("zip");
    case TBackupClass::bcFolderZip: return QStringLiteral("folderzip");
    case TBackupClass::bcNone: break;
    }
    return QStringLiteral("none");
}
