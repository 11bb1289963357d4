/*
 * Builds the general settings page as one column: a run of check boxes, a header, the portable
 * mode check box, and a row with the language combo box. Fill gets the current values from
 * CurrentGeneralSettings and fills the language list from LanguageItems. Read returns the same
 * values as a TGeneralSettingsValues. The language is carried as a row index, so it only means
 * something against the list that Fill loaded.
 */
#include "gui/profiles/general_settings_page.h"

#include "gui/profiles/profile_page_parts.h"
#include "lang/language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// layout() must already be the page's QVBoxLayout, so this may only be called after the
// constructor has created box. Each call adds the new check box under the previous one.
QCheckBox* TGeneralSettingsPage::NewCheck(const char* name) {
    auto* check = new QCheckBox(this);
    check->setObjectName(QString::fromLatin1(name));
    layout()->addWidget(check);
    return check;
}

TGeneralSettingsPage::TGeneralSettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgMain"));
    auto* box = new QVBoxLayout(this);
    // The order of these calls is the order in which the check boxes appear on the page.
    chkAutorun = NewCheck("chkAutorun");
    chkDelayedStart = NewCheck("chkDelayedStart");
    chkLowPriority = NewCheck("chkLowPriority");
    chkShowTray = NewCheck("chkShowTray");
    chkStayOnTop = NewCheck("chkStayOnTop");
    chkShowIcons = NewCheck("chkShowIcons");
    chkAutoUpdate = NewCheck("chkAutoUpdate");
    chkBeta = NewCheck("chkBeta");
    lblMisc = NewHeader(this);
    box->addWidget(lblMisc);
    chkPortable = NewCheck("chkPortable");
    auto* lang = new QHBoxLayout;
    lblLang = new QLabel(this);
    cmbLanguage = new QComboBox(this);
    cmbLanguage->setObjectName(QStringLiteral("cmbLanguage"));
    cmbLanguage->setMinimumWidth(220);
    lang->addWidget(lblLang);
    lang->addWidget(cmbLanguage);
    lang->addStretch();
    box->addLayout(lang);
    box->addStretch();
}

void TGeneralSettingsPage::Fill(const TAppContext& context) {
    const TGeneralSettingsValues v = CurrentGeneralSettings(context);
    chkAutorun->setChecked(v.Autorun);
    chkDelayedStart->setChecked(v.DelayedStart);
    chkLowPriority->setChecked(v.LowPriorityWhenHiden);
    chkShowTray->setChecked(v.ShowTrayIcon);
    chkStayOnTop->setChecked(v.StayOnTop);
    chkShowIcons->setChecked(v.ShowIconsInResult);
    chkAutoUpdate->setChecked(v.AutoUpdateCheck);
    chkBeta->setChecked(v.BetaVersion);
    chkPortable->setChecked(v.PortableMode);
    // The list is cleared first, so filling the page again does not add the languages a second
    // time.
    cmbLanguage->clear();
    cmbLanguage->addItems(LanguageItems(context));
    // The index refers to the rows just added from LanguageItems.
    cmbLanguage->setCurrentIndex(v.LanguageIndex);
}

TGeneralSettingsValues TGeneralSettingsPage::Read() const {
    TGeneralSettingsValues v;
    v.Autorun = chkAutorun->isChecked();
    v.DelayedStart = chkDelayedStart->isChecked();
    v.LowPriorityWhenHiden = chkLowPriority->isChecked();
    v.ShowTrayIcon = chkShowTray->isChecked();
    v.StayOnTop = chkStayOnTop->isChecked();
    v.ShowIconsInResult = chkShowIcons->isChecked();
    v.AutoUpdateCheck = chkAutoUpdate->isChecked();
    v.BetaVersion = chkBeta->isChecked();
    v.PortableMode = chkPortable->isChecked();
    // The language is read as the row the user chose in the list that Fill loaded.
    v.LanguageIndex = cmbLanguage->currentIndex();
    return v;
}

void TGeneralSettingsPage::SetTexts() {
    const auto t = [](Lng key) { return LngText(key); };
    chkAutorun->setText(t(Lng::lib_lng_Global_Autorun));
    chkDelayedStart->setText(t(Lng::lng_SetF_chkAppDelayedStart));
    chkLowPriority->setText(t(Lng::lng_SetF_chkLowPriorityWhenHiden));
    chkShowTray->setText(t(Lng::lib_lng_Global_ShowInTray));
    chkStayOnTop->setText(t(Lng::lib_lng_Global_StayOnTop));
    chkShowIcons->setText(t(Lng::lng_SetF_chkShowIconsInResult));
    chkAutoUpdate->setText(t(Lng::lib_lng_Global_AutoUpdateCheck));
    chkBeta->setText(t(Lng::lib_lng_Update_UpdateToBeta));
    lblMisc->setText(t(Lng::lng_SetF_lblMiscellaneous));
    chkPortable->setText(t(Lng::lib_lng_Global_PortableVersion));
    lblLang->setText(t(Lng::lng_SetF_lblLang));
}
