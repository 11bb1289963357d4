/*
 * Declares the general settings page: the program's own options and the language, passed to and
 * from the window as TGeneralSettingsValues. Fill loads the language list, and Read returns the
 * chosen row.
 */
#pragma once

#include "gui/settings/general_settings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class TAppContext;

// The general settings page of the profile editor: the program's own options
// and its language.
class TGeneralSettingsPage final : public QWidget {
    Q_OBJECT
public:
    explicit TGeneralSettingsPage(QWidget* parent);

    void Fill(const TAppContext& context);
    TGeneralSettingsValues Read() const;
    void SetTexts();

private:
    QCheckBox* NewCheck(const char* name);

    QCheckBox* chkAutorun;
    QCheckBox* chkDelayedStart;
    QCheckBox* chkLowPriority;
    QCheckBox* chkShowTray;
    QCheckBox* chkStayOnTop;
    QCheckBox* chkShowIcons;
    QCheckBox* chkAutoUpdate;
    QCheckBox* chkBeta;
    QLabel* lblMisc;
    QCheckBox* chkPortable;
    QLabel* lblLang;
    QComboBox* cmbLanguage;
};
