#ifndef HEADERSORT_H
#define HEADERSORT_H

#include <QObject>
#include <Qt>

class QTableView;
class QWidget;
class RosterHeader;
class TableOrder;

// A list's sort from its header, the same for the roster and the fit
// table: a request on a column sorts the list by it, the next on the same
// column reverses it and the third gives back the file's order; another
// column starts again. The header shows the sort, the row the keyboard is
// on stays in view, and a screen reader is told the new order. A table
// that goes back to its own order under the list (a new subject, a reset)
// is sorted again as the header shows.
class HeaderSort : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(HeaderSort)

public:
    // The list reads order's model; what is said goes to speaker's window.
    HeaderSort(QTableView *view, RosterHeader *header, TableOrder *order, QWidget *speaker);

    void request(int column);
    // Sorts again as the header shows, after the keys of every row changed.
    void sortAgain();

    // The column sorted by, -1 for the file's order.
    int column() const { return m_column; }

private:
    QTableView *m_view;
    RosterHeader *m_header;
    TableOrder *m_tableOrder;
    QWidget *m_speaker;
    int m_column = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};

#endif // HEADERSORT_H
