#include "cli/cli_commands.h"

#include "app/app_context.h"
#include "app/save_steps.h"
#include "folderzip/folderzip_task.h"
#include "profiles/profile_texts.h"
#include "zip/zip_password.h"
#include "zip/zip_task.h"

#include <QIODevice>

int CommandList(const TAppContext& context, QTextStream& out) {
    for (const QString& uid : context.DisplayOrderUIDs()) {
        const TLumo_BackupProfile* profile = context.FindProfileByUID(uid);
        if (profile)
            out << uid << '\t' << ProfileKindName(profile->Kind()) << '\t' << profile->Title() << '\n';
    }
    return kExitOk;
}

int CommandExport(const TAppContext& context, const QString& uid, bool withPassword, QTextStream& out,
                  QTextStream& err) {
    const TLumo_BackupProfile* profile = context.FindProfileByUID(uid);
    if (!profile) {
        err << "unknown profile UID: " << uid << '\n';
        return kExitUsage;
    }
    IniDocument ini;
    ApplySaveRequest(ini, TSaveTask{TSaveSetType::stFullProfile, uid}, context);
    // The password only when asked for; else only the mark that there is one.
    // The same holds for the secret key of an S3 place.
    const QString section = ProfileSettingsSection(profile->UID());
    if (const TLumo_Zip* zip = profile->Zip()) {
        WriteExportedPassword(ini, section, zip->Password(), zip->PasswordPlace(), withPassword);
        WriteExportedS3Secret(ini, section, zip->S3(), withPassword);
    } else if (const TLumo_FolderZip* folderZip = profile->FolderZip()) {
        WriteExportedPassword(ini, section, folderZip->Password(), folderZip->PasswordPlace(), withPassword);
        WriteExportedS3Secret(ini, section, folderZip->S3(), withPassword);
    }
    QByteArray bytes = ini.ToBytes();
    bytes.remove(0, 3); // the byte-order mark belongs to the file, not to the listing
    out.flush();
    out.device()->write(bytes);
    return kExitOk;
}
