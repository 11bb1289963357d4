/*
 * Produces the plain-text report a run command prints. For each profile, in the given order, it
 * writes the three row texts read after SetFullValues. When asked, it then writes one
 * status<TAB>path line per sync result element and per folder-zip element. EscapedPath keeps each
 * such path on a single line.
 */
#include "app/run_report.h"

#include "folderzip/folderzip_task.h"
#include "profiles/backup_profile.h"
#include "profiles/profile_texts.h"
#include "sync/sync_task.h"
#include "util/native_path.h"

QString EscapedPath(const QString& path) {
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        // Characters are checked in this order, so tab, newline and return get their short forms
        // before the generic \xHH used for other control codes. A character for which
        // IsEscapedByte holds is written as its offset from 0xDC00, e.g. U+DC80 becomes \x80.
        if (u == '\\')
            out += QLatin1String("\\\\");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\r')
            out += QLatin1String("\\r");
        else if (u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
        else if (IsEscapedByte(c))
            out += QStringLiteral("\\x%1").arg(static_cast<int>(u - 0xDC00), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString RunReport(const std::vector<TLumo_BackupProfile*>& profiles, bool entries, bool& anyError) {
    QString out;
    // The caller's flag is reset first, so it never carries over from an earlier call.
    anyError = false;
    for (TLumo_BackupProfile* profile : profiles) {
        profile->SetFullValues();
        const TGL_Profile& values = profile->Values();
        out += values.txtTitle + QLatin1Char('\n') + values.txtStatus + QLatin1Char('\n') + values.txtLastSync +
               QLatin1Char('\n');
        // Entry lines appear only when entries is set and the profile has the matching part; each
        // of the two loops adds lines for its own part.
        if (entries && profile->Sync())
            for (const auto& element : profile->Sync()->ResultElements()) {
                // An entry's values are made when read: once per entry.
                const TSyncFileElement values = *element;
                out += FileStatusText(values.Status) + QLatin1Char('\t') + EscapedPath(values.SepPath) +
                       QLatin1Char('\n');
            }
        if (entries && profile->FolderZip())
            for (const auto& element : profile->FolderZip()->Elements())
                out += FileStatusText(element->pZipState) + QLatin1Char('\t') + EscapedPath(element->pFolder) +
                       QLatin1Char('\n');
        // Once any profile's last error differs from feNone the flag stays true for the rest of
        // the list.
        anyError = anyError || profile->Task().LastError() != TLumo_Error::feNone;
    }
    return out;
}
