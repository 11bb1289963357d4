#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class TLumo_Link;
class TProgramLinkStyle;

// The strip under a result list: a 16 x 16 image and two link captions, the
// selected entry's name (at 42, 11) and its state (at 16, 32). A caption too
// long for the strip is shortened in its middle, with the whole text as its
// tooltip. Clicking a caption opens the list's menu when one is given.
class TResultBottomPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 54;

    TResultBottomPanel(QPoint iconPosition, QWidget* parent);
    ~TResultBottomPanel() override;

    void SetIcon(const QPixmap& pixmap);
    void SetTexts(const QString& name, const QString& status);
    void SetPopupMenu(QMenu* menu);
    // The profile goes: both captions are removed for good.
    void RemoveLinks();

    // The whole texts last set, and the captions (null once removed).
    const QString& NameText() const { return fName; }
    const QString& StatusText() const { return fStatus; }
    TLumo_Link* NameLink() const;
    TLumo_Link* StatusLink() const;
    QLabel* Icon() const { return fIcon; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TLumo_Link* NewLink(const char* objectName, QPoint position);
    void ShowTexts();

    std::unique_ptr<TProgramLinkStyle> fStyle;
    QLabel* fIcon;
    QPointer<TLumo_Link> fNameLink;
    QPointer<TLumo_Link> fStatusLink;
    QString fName;
    QString fStatus;
};
