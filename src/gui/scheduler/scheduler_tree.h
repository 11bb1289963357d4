#pragma once

#include "profiles/enums.h"
#include "scheduler/schedule_edit.h"

#include <QPersistentModelIndex>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

// One row of the scheduler's tree: a profile, or one of its schedule entries
// as the window's working copy holds it.
struct TSchedulerRow {
    bool IsProfile = false;
    // Profile row: the profile's UID. Entry row: its profile's UID.
    QString UID;
    TBackupClass Kind = TBackupClass::bcNone;
    // The profile's title or the entry's line.
    QString Text;
    // Profile row: the title's width in the title font plus the room before it.
    int TitleWidth = 0;
    // Entry row: the entry being edited.
    TCronEntryEdit Entry;
};

class TSchedulerItem : public QTreeWidgetItem {
public:
    enum TRole { IsProfileRole = Qt::UserRole + 1, KindRole, EnabledRole, TitleWidthRole };

    explicit TSchedulerItem(TSchedulerRow row);

    TSchedulerRow Row;

    QVariant data(int column, int role) const override;
    // The row changed: the tree repaints it.
    void RowChanged() { emitDataChanged(); }
    TSchedulerItem* ProfileItem();
};

// The tree of the scheduler window: profile rows with their entry rows under
// them, drawn by TSchedulerRowDelegate. It follows the mouse for the hover
// look and for the add glyph at the right end of a profile row, where the
// cursor turns into a hand and a click asks for a new entry.
class TSchedulerTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TSchedulerTree(QWidget* parent = nullptr);

    TSchedulerItem* RowOf(QTreeWidgetItem* item) const { return static_cast<TSchedulerItem*>(item); }
    // The selected row, or none (the current row need not be selected).
    TSchedulerItem* SelectedRow() const;
    // The row under the mouse, or none.
    TSchedulerItem* MouseOnRow() const;
    // The profile row whose add glyph is under the mouse, or none.
    TSchedulerItem* ActionRow() const;

    // The add glyph's zone of a row's rectangle (its edges are outside it).
    static QRect AddGlyphZone(const QRect& row);
    static constexpr int kProfileRowHeight = 50;
    static constexpr int kEntryRowHeight = 36;

    // Forgets the rows under the mouse (the tree is emptied or rebuilt).
    void ForgetMouse();

signals:
    // A click on a profile row's add glyph; the row is selected already.
    void addGlyphClicked();
    // The Insert and Delete keys in the tree.
    void addKeyPressed();
    void deleteKeyPressed();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FollowMouse(const QPoint& pos);
    void RepaintIndex(const QModelIndex& index);

    QPersistentModelIndex fMouseOn;
    QPersistentModelIndex fAction;
};
