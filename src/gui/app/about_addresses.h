#pragma once

#include <QString>

// The maker's addresses behind the About menu's entries, fixed when the
// program is built (the NORVANE_ABOUT_* build options). An empty address
// hides its entry.
struct TAboutAddresses {
    QString Site;
    QString Email;
    QString GroupVk;
    QString GroupTelegram;
    QString Donate1;
    QString Donate1Name;
    QString Donate2;
    QString Donate2Name;
};

// The addresses this build was made with.
TAboutAddresses BuiltInAboutAddresses();

// What opening an entry hands to the system: the address as it is, an e-mail
// address without a scheme as a "mailto:" link.
QString AboutEntryUrl(const QString& address, bool email);
