/*
 * Provides a labelled encryption-method combo box for a settings page, with a note on the chosen
 * method and a line on where the password is kept. The owner creates it, puts its widgets into a
 * grid with AddToGrid, fills it with Show, reads the choice back with Method and calls SetLanguage
 * to set the texts. A choice made by the user updates the note and emits Changed.
 */
#include "gui/profiles/encryption_choice.h"

#include "lang/language.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

// Parented to the page, so this object and its widgets go with the page; the object names are
// built from name, as cmb<name>Encryption and so on.
TEncryptionChoice::TEncryptionChoice(const QString& name, QWidget* page) : QObject(page) {
    fCaption = new QLabel(page);
    fCombo = new QComboBox(page);
    fCombo->setObjectName(QStringLiteral("cmb") + name + QStringLiteral("Encryption"));
    // Item texts stay empty until SetLanguage; each item's data is the method's int value, which
    // findData and Method look up.
    fCombo->addItem(QString(), static_cast<int>(TArchiveEncryption::aeAes256));
    fCombo->addItem(QString(), static_cast<int>(TArchiveEncryption::aeTraditional));
    fNote = new QLabel(page);
    fNote->setObjectName(QStringLiteral("lbl") + name + QStringLiteral("EncryptionNote"));
    fNote->setWordWrap(true);
    fPlace = new QLabel(page);
    fPlace->setObjectName(QStringLiteral("lbl") + name + QStringLiteral("PasswordPlace"));
    fPlace->setWordWrap(true);
    // activated fires only for a user's choice, not for setCurrentIndex in Show, so loading stored
    // values does not emit Changed.
    connect(fCombo, &QComboBox::activated, this, [this] {
        UpdateNote();
        emit Changed();
    });
}

void TEncryptionChoice::AddToGrid(QGridLayout* grid, int& row, int columnSpan) {
    grid->addWidget(fCaption, row, 0);
    // row is moved past the three rows used, so the caller goes on below them.
    grid->addWidget(fCombo, row++, 1, 1, columnSpan);
    grid->addWidget(fNote, row++, 1, 1, columnSpan);
    grid->addWidget(fPlace, row++, 1, 1, columnSpan);
}

void TEncryptionChoice::Show(const QString& storedPassword, TArchiveEncryption stored, TPasswordPlace place) {
    // A password counts as stored if it is non-empty or still unread in the keyring; without one,
    // the combo shows AES-256 whatever method was stored.
    const bool has = !storedPassword.isEmpty() || place == TPasswordPlace::ppKeyringUnread;
    const TArchiveEncryption shown = has ? stored : TArchiveEncryption::aeAes256;
    fCombo->setCurrentIndex(fCombo->findData(static_cast<int>(shown)));
    fShownPlace = place;
    UpdateNote();
    UpdatePlace();
}

TArchiveEncryption TEncryptionChoice::Method() const {
    // Any data other than AES-256's value, including the invalid data of a combo with no
    // selection, reads as traditional.
    return fCombo->currentData().toInt() == static_cast<int>(TArchiveEncryption::aeAes256)
               ? TArchiveEncryption::aeAes256
               : TArchiveEncryption::aeTraditional;
}

void TEncryptionChoice::SetLanguage() {
    fCaption->setText(LngText(Lng::lng_SetF_lblEncryption));
    fCombo->setItemText(fCombo->findData(static_cast<int>(TArchiveEncryption::aeAes256)),
                        LngText(Lng::lng_SetF_EncryptionAes256));
    fCombo->setItemText(fCombo->findData(static_cast<int>(TArchiveEncryption::aeTraditional)),
                        LngText(Lng::lng_SetF_EncryptionTraditional));
    UpdateNote();
    UpdatePlace();
}

void TEncryptionChoice::UpdatePlace() {
    switch (fShownPlace) {
    case TPasswordPlace::ppNone: fPlace->clear(); break;
    case TPasswordPlace::ppSettings: fPlace->setText(LngText(Lng::lng_SetF_txtPasswordInSettings)); break;
    case TPasswordPlace::ppKeyring: fPlace->setText(LngText(Lng::lng_SetF_txtPasswordInKeyring)); break;
    case TPasswordPlace::ppKeyringUnread: fPlace->setText(LngText(Lng::lng_SetF_txtPasswordKeyringUnread)); break;
    }
    // The line is hidden when empty, as for ppNone, so it takes no space in the grid.
    fPlace->setVisible(!fPlace->text().isEmpty());
}

void TEncryptionChoice::UpdateNote() {
    // The note follows the current choice: the AES-256 note, or the warning for traditional
    // encryption.
    fNote->setText(LngText(Method() == TArchiveEncryption::aeAes256 ? Lng::lng_SetF_txtAes256Note
                                                                   : Lng::lng_SetF_txtTraditionalWarning));
}
