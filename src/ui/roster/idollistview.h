#ifndef IDOLLISTVIEW_H
#define IDOLLISTVIEW_H

#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QTableView>

// The roster list. Reports every mouse press after the view has handled it,
// so a right-button press has already selected the row under the pointer
// when the context menu asks for the selected row.
//
// Only a left or right press moves the selection, and only onto the row it
// is made on: dragging with a button held does not carry it to another row.
// Only a left double-click is reported as doubleClicked; the second press of
// a right double-click counts as a press, and the other buttons do nothing.
//
// From the keyboard, a key that moves the selection to another row (a name
// typed through an input method included), and Space, report picked, as a
// click would; Return and Enter report rowActivated, as a double-click
// would; the Menu key and Shift+F10 report menuRequested with a point
// beside the selected row. Return opens the row as a double-click does
// because that is what Return does on an item in a list everywhere else.
//
// A screen reader is told the selected row when the focus comes to the list
// and when Space picks a row, which it would not say by itself.
//
// With no row selected, the first Down, or an Up that the header does not
// take, selects the first row, and a screen reader is told it where the
// keyboard's cursor was on it already.
class IdolListView : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY(IdolListView)

public:
    explicit IdolListView(QWidget *parent = nullptr);

    // The columns that give up width where all the columns would be wider
    // than the list shows, down to what their header's text needs, and take
    // it back, up to the width they have now, when the list has room again:
    // no horizontal scroll bar comes with the vertical one.
    void setNarrowingColumns(const QList<int> &columns);

    void setModel(QAbstractItemModel *model) override;

    // While held, the selected row the focus comes back to is not said at
    // once but when the hold ends, if the list still has the focus: the
    // focus comes back as a question box closes, before its answer has
    // changed the rows.
    void holdFocusAnnouncement(bool hold);
    // Ends a hold without saying the row: what ended it says its own words.
    void dropFocusAnnouncement();

signals:
    // The selection went to another row or to none, or the rows changed
    // under it (added, removed, changed, sorted): whatever the cause, a
    // click, a key, an edit or an undo. Not while a new model is being set.
    void selectedRowChanged();
    void mouseDown(Qt::MouseButton button, const QPoint &globalPos);
    void picked();
    void rowActivated();
    void menuRequested(const QPoint &globalPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    // The list's selected row, numbered from 0; -1 for none.
    int selectedListRow() const;
    void requestMenu();
    void fitNarrowingColumns();
    void announceSelectedRow();
    void tellAccessibleTable(int change, int first = -1, int last = -1);

    struct Narrowing
    {
        int column;
        int wanted;
    };
    QList<Narrowing> m_narrowing;
    bool m_fitting = false;
    bool m_settingModel = false;
    bool m_holdingAnnouncement = false;
    bool m_announcementHeld = false;
    QList<QMetaObject::Connection> m_modelWatch;
};

#endif // IDOLLISTVIEW_H
