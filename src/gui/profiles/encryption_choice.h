#pragma once

// The encryption method of an archive profile's password, as its editor page
// offers it: a caption, a combo box of the two methods, one line under it
// that says what the chosen one means (which programs open it, or how weak it
// is), and one that says where the stored password is kept. Each archive
// kind's page has one.

#include "zip/zip_password.h"

#include <QObject>

class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;

class TEncryptionChoice : public QObject {
    Q_OBJECT
public:
    // name prefixes the controls' object names ("Zip" gives cmbZipEncryption).
    TEncryptionChoice(const QString& name, QWidget* page);

    // Caption in column 0, the combo box beside it, the line under the combo box.
    void AddToGrid(QGridLayout* grid, int& row, int columnSpan);
    // What the page shows for a profile: the stored method when it has a
    // password, else AES-256, the method a newly typed password gets.
    void Show(const QString& storedPassword, TArchiveEncryption stored, TPasswordPlace place);
    TArchiveEncryption Method() const;
    void SetLanguage();

signals:
    // The user chose the other method.
    void Changed();

private:
    void UpdateNote();
    void UpdatePlace();

    QLabel* fCaption = nullptr;
    QComboBox* fCombo = nullptr;
    QLabel* fNote = nullptr;
    QLabel* fPlace = nullptr;
    TPasswordPlace fShownPlace = TPasswordPlace::ppNone;
};
