#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QPlainTextEdit;
class QWidget;

// Small pieces the profile editor's pages share.

// A bold caption over a group of fields.
QLabel* NewHeader(QWidget* page);
QLineEdit* NewEdit(const char* name, QWidget* page);
// The non-blank lines of a multi-line box.
QStringList NonBlankLines(const QPlainTextEdit* edit);
// A typed folder as stored: trimmed, ending with the separator; empty stays empty.
QString TypedFolder(const QString& path);
// How many volumes the paths lie on; paths whose volume is unknown do not count.
int VolumeCount(const QStringList& paths);

// Enter in a field of the page: the next field that takes input, in the
// order Tab visits them; null after the last.
QWidget* NextFieldOnEnter(QWidget* page, QWidget* focus);
// Calls changed (in receiver's thread) when the user edits any field of the page.
void WatchFieldChanges(QWidget* page, QObject* receiver, const std::function<void()>& changed);

// An items page: a list that may pick several rows, over a row of buttons
// (named in their order, left-aligned).
struct TListPage {
    QWidget* Page;
    QListWidget* List;
    QList<QPushButton*> Buttons;
};
TListPage NewListPage(QWidget* window, const char* pageName, const char* listName,
                      std::initializer_list<const char*> buttonNames);

// A password field: a stored password is never shown, the placeholder only
// says there is one; typing (or pasting) marks it changed and replaces the
// placeholder as a whole. It lives as long as its edit, which owns it.
class TPasswordField final : public QObject {
public:
    static constexpr int kPlaceholderLength = 7;
    TPasswordField(const char* name, QWidget* page);
    QLineEdit* Edit() const { return fEdit; }
    void Show(bool stored);
    bool Modified() const { return fModified; }
    // The typed text, or empty when not typed.
    QString Typed() const;
    void Clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* fEdit;
    bool fModified = false;
};

// The two fields of the volume identifiers a profile may be bound to; each
// chooses a volume or clears its identifier. changed is called after either.
// The page owns it.
class TDiskFields final : public QObject {
public:
    TDiskFields(const char* source, const char* storage, QWidget* page, std::function<void()> changed);
    QLineEdit* Source() const { return fSource; }
    QLineEdit* Storage() const { return fStorage; }
    void Set(const QString& sourceID, const QString& storageID);
    const QString& SourceID() const { return fSourceID; }
    const QString& StorageID() const { return fStorageID; }
    // Re-shows both in the current language.
    void ShowTexts();

private:
    QLineEdit* NewField(const char* name, QWidget* page, QString TDiskFields::*id);
    void Show(QLineEdit* field, const QString& id);

    std::function<void()> fChanged;
    QString fSourceID;
    QString fStorageID;
    QLineEdit* fSource;
    QLineEdit* fStorage;
};
