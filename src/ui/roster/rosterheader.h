#ifndef ROSTERHEADER_H
#define ROSTERHEADER_H

#include <QHeaderView>

class QAbstractItemView;

// The roster's header. A click on a column's header asks for the roster to
// be sorted by it, as does Space or Return on it from the keyboard.
//
// The header takes no focus from Tab or a click; Up on the roster's first
// row (or in an empty roster) moves the focus onto it, as onto the row
// above the first, where Left and Right go from column to column, Home and
// End to the first and the last, and Down or Escape go back to the roster.
// Tab goes on to the next control as from the roster.
class RosterHeader : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY(RosterHeader)

public:
    explicit RosterHeader(QAbstractItemView *view);

    // The width that shows the section's text whole.
    int textWidth(int logicalIndex) const { return sectionSizeFromContents(logicalIndex).width(); }
    // Shows the sort on column, or none for -1.
    void showSort(int column, Qt::SortOrder order);

signals:
    void sortRequested(int column);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void focusSection(int logicalIndex);
    void describeFocused();

    QAbstractItemView *m_view;
    int m_focused = 0;
    int m_sorted = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};

#endif // ROSTERHEADER_H
