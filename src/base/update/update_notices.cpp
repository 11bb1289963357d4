/*
 * Builds the notices of the update checker, each with the update title and a localised text taken
 * by Lng identifier. Notices that offer an action get link text, a link image and a time of 0
 * through WithLink, while the up-to-date notice carries the caller's seconds. NewVersionNotice
 * picks kind and text by item type and fills the version and publication date into the text with
 * FillTexts.
 */
#include "update/update_notices.h"

#include "lang/language.h"

#include <QLocale>

namespace {

// Fills the format's "%s" placeholders in order in one pass over the format,
// so that a value which itself holds "%s" is never filled again.
QString FillTexts(const QString& format, const QStringList& values) {
    QString text;
    qsizetype from = 0;
    for (const QString& value : values) {
        // For "Version %s of %s" with {"2.1", "X"}: the first %s is at 8, giving "Version 2.1" and
        // from 10; the next at 14 adds " of X", from 16, giving "Version 2.1 of X". Extra values
        // are dropped and extra placeholders stay literal.
        const qsizetype at = format.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text += format.mid(from, at - from) + value;
        from = at + 2;
    }
    return text + format.mid(from);
}

QString PublicationDate(TDateTime date) {
    // A zero date gets the localised "no time" text instead of a formatted one.
    if (date == 0)
        return LngText(Lng::lng_Global_NoTime);
    return QLocale::system().toString(ToQDateTime(date).date(), QLocale::ShortFormat);
}

TUpdateNotice UpdateNotice(TUpdateNoticeKind kind, Lng text) {
    TUpdateNotice notice;
    notice.Kind = kind;
    notice.Title = LngText(Lng::lib_lng_Update_Title);
    notice.Text = LngText(text);
    return notice;
}

TUpdateNotice WithLink(TUpdateNotice notice, Lng link, TUpdateLinkImage image) {
    notice.LinkText = LngText(link);
    notice.LinkImage = image;
    // Notices with a link get a time of 0, unlike ActualNotice, which takes the caller's seconds.
    notice.Time = 0;
    return notice;
}

} // namespace

TUpdateNotice NoSslNotice() {
    TUpdateNotice notice = UpdateNotice(TUpdateNoticeKind::unNoSsl, Lng::lib_lng_Dlg_Text_NoSSL);
    // The only notice whose title is replaced, here by the warning title.
    notice.Title = LngText(Lng::lib_lng_Dlg_Title_Warning);
    return notice;
}

TUpdateNotice NoAddressNotice() { return UpdateNotice(TUpdateNoticeKind::unNoAddress, Lng::lib_lng_Update_NoAddress); }

TUpdateNotice CheckErrorNotice() {
    return WithLink(UpdateNotice(TUpdateNoticeKind::unCheckError, Lng::lib_lng_Update_CheckError),
                    Lng::lib_lng_Update_lnkRetry, TUpdateLinkImage::ulRetry);
}

TUpdateNotice ActualNotice(int showTime) {
    TUpdateNotice notice = UpdateNotice(TUpdateNoticeKind::unActual, Lng::lib_lng_Update_Actual);
    notice.Time = showTime;
    return notice;
}

TUpdateNotice NewVersionNotice(TLumo_UpdateType type, const TLumo_UpdateVersion& item) {
    TUpdateNoticeKind kind = TUpdateNoticeKind::unNewVersion;
    Lng format = Lng::lib_lng_Update_NewVersion;
    // Any type other than beta or database, including utNone, gets the application's kind and
    // text.
    if (type == TLumo_UpdateType::utBeta) {
        kind = TUpdateNoticeKind::unNewBetaVersion;
        format = Lng::lib_lng_Update_NewBetaVersion;
    } else if (type == TLumo_UpdateType::utDatabase) {
        kind = TUpdateNoticeKind::unNewDatabase;
        format = Lng::lib_lng_Update_DBNewVersion;
    }
    TUpdateNotice notice = UpdateNotice(kind, format);
    // The short version fills the first placeholder and the date the second, in that order.
    notice.Text = FillTexts(notice.Text, {item.FVersionMini, PublicationDate(item.FDate)});
    return WithLink(notice, Lng::lib_lng_Update_lnkDownload, TUpdateLinkImage::ulDownload);
}

TUpdateNotice DownloadErrorNotice() {
    // A failed download offers the download link again, so it can be started anew from the notice.
    return WithLink(UpdateNotice(TUpdateNoticeKind::unDownloadError, Lng::lib_lng_Update_DownloadError),
                    Lng::lib_lng_Update_lnkDownload, TUpdateLinkImage::ulDownload);
}

TUpdateNotice ReadyToInstallNotice() {
    return WithLink(UpdateNotice(TUpdateNoticeKind::unReadyToInstall, Lng::lib_lng_Update_ReadyToInstall),
                    Lng::lib_lng_Update_lnkInstall, TUpdateLinkImage::ulInstall);
}
