#pragma once

// Enumerations shared by every engine. Their ordinals are kept in memory only.

enum class TBackupClass { bcSync, bcZip, bcFolderZip, bcNone };

// Queue state of a profile and of a queued run.
enum class TTaskStatus { tsNone, tsQueue, tsRun };

// What a task object is doing now.
// fsUpload: a finished archive on its way to an off-site place.
enum class TLumo_Operation { fsNone, fsQueue, fsZip, fsDelete, fsScriptBefore, fsScriptAfter, fsAnalys, fsCopy, fsUpload };

// State of one analysed item in a result list.
enum class TLumo_FileStatus { flsNone, flsModified, flsToDelete, flsNew, flsOk, flsActive };

// Last error of a task object.
enum class TLumo_Error {
    feNone,
    feCanceledByUser,
    feFolderCreate,
    feDeleteTarget,
    feArchiving,
    feNoZipFolder,
    feCleanFolder,
    feNoDisk,
    feSourceFilesFolder,
    feSourceElements,
    feCopy,
    feDelete,
    feOverlappingFolders,
    feRootExcluded,
    feFolderNotListed,
    feArchiveNameTooLong,
    feLeftOut,
    feMassDeletion,
    feReadBack,
    // A storage folder is missing or its drive not mounted: nothing was done.
    feStorageNotFound,
    // A storage folder is not the backup's own (no or another profile's
    // marker, another volume): nothing was done.
    feStorageNotProven,
    // The archive could not be stored at its off-site place (S3, SFTP); the
    // previous remote version stays.
    feRemoteStore
};
