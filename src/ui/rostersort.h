#ifndef ROSTERSORT_H
#define ROSTERSORT_H

#include <QObject>

class IdolTableModel;
class QModelIndex;
class QTableView;
class QWidget;
class RosterHeader;
class RosterSortModel;

// The roster list's order. A request on a column sorts the list by it, the
// next on the same column reverses it and the third gives back the file's
// order; another column starts again. The list reads the roster in the
// table's order until the first request, and through RosterSortModel
// from then on; the selection stays on the idol it was on.
class RosterSort : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RosterSort)

public:
    RosterSort(QTableView *view, RosterHeader *header, IdolTableModel *model, QWidget *window);

    // The table's number of the row at index of the list; 0 for none.
    qsizetype tableRow(const QModelIndex &index) const;
    // The list's index of column 0 of table row n.
    QModelIndex listIndex(qsizetype n) const;

    void request(int column);

    RosterSortModel *sortModel() const { return m_sortModel; }
    int column() const { return m_column; }
    Qt::SortOrder order() const { return m_order; }

private:
    void readThroughSortModel();

    QTableView *m_view;
    RosterHeader *m_header;
    IdolTableModel *m_model;
    QWidget *m_window;
    RosterSortModel *m_sortModel;
    int m_column = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};

#endif // ROSTERSORT_H
