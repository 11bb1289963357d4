#pragma once

#include "app/profile_checks.h"
#include "app/profile_settings_commands.h"
#include "lang/lang_keys.h"

#include <QList>
#include <QObject>

class QWidget;
class TBoundedSpinBox;

// Where the profile editor shows a refused field: the item of its page list
// (0 the kind's settings, 1 its items) and the control.
struct TPageField {
    int Item = -1;
    QWidget* Field = nullptr;
};

// One kind's pages of the profile editor: its settings page and its items
// page, filled from a settings record and read back into one. The exclusions
// (a page of their own, shared by the kinds) are the editor's; every other
// member of the record is the page's.
class TProfileKindPage : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QWidget* SettingsPage() const = 0;
    virtual QWidget* ItemsPage() const = 0;
    // The caption of the items page and the kind's name in "Add %s".
    virtual Lng ItemsCaption() const = 0;
    virtual Lng KindName() const = 0;

    // What a new profile starts with.
    virtual TProfileSettings NewSettings() const = 0;
    // Where the profile about to be shown keeps its password (none for a new
    // one or a kind without a password); the archive pages say so. Before Fill.
    virtual void SetPasswordPlace(TPasswordPlace) {}
    // Clears every field, then shows the record.
    virtual void Fill(const TProfileSettings& settings) = 0;
    virtual TProfileSettings Read() const = 0;
    // The control of the field a check names.
    virtual TPageField FieldOf(TProfileField field) const = 0;
    // The number fields whose text must lie in range while enabled.
    virtual QList<TBoundedSpinBox*> Numbers() const = 0;
    // After the record was stored: what the page keeps for the next profile.
    virtual void Applied(const TProfileSettings& settings) = 0;
    // Re-applies the texts of the current language.
    virtual void SetTexts() = 0;

signals:
    // The user changed something that the field watchers cannot see.
    void Changed();
};
