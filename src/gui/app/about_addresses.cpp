/*
 * Builds the About menu's address set from values fixed when the program is compiled, and turns
 * one address into the text handed to the system to open. The window calls the first once and the
 * second on each click.
 */
#include "gui/app/about_addresses.h"

TAboutAddresses BuiltInAboutAddresses() {
    TAboutAddresses a;
    a.Site = QStringLiteral(NORVANE_ABOUT_SITE_URL);
    a.Email = QStringLiteral(NORVANE_ABOUT_EMAIL);
    a.GroupVk = QStringLiteral(NORVANE_ABOUT_VK_URL);
    a.GroupTelegram = QStringLiteral(NORVANE_ABOUT_TELEGRAM_URL);
    a.Donate1 = QStringLiteral(NORVANE_ABOUT_DONATE1_URL);
    a.Donate1Name = QStringLiteral(NORVANE_ABOUT_DONATE1_NAME);
    a.Donate2 = QStringLiteral(NORVANE_ABOUT_DONATE2_URL);
    a.Donate2Name = QStringLiteral(NORVANE_ABOUT_DONATE2_NAME);
    return a;
}

QString AboutEntryUrl(const QString& address, bool email) {
    const QString trimmed = address.trimmed();
    // Only a non-empty e-mail address without the scheme, in any letter case, gains "mailto:".
    // Anything else comes back trimmed and otherwise unchanged.
    if (email && !trimmed.isEmpty() && !trimmed.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QStringLiteral("mailto:") + trimmed;
    return trimmed;
}
