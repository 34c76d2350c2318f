#ifndef ROSTERSORT_H
#define ROSTERSORT_H

#include <QObject>
#include <QtGlobal>

class IdolTableModel;
class QModelIndex;
class QTableView;
class QWidget;
class RosterHeader;
class RosterOrder;

// The roster list's order, sorted from its header as every list is
// (HeaderSort). The list reads the roster through RosterOrder's
// permutation, in the file's order until the first request; the selection
// stays on the idol it was on.
class RosterSort : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RosterSort)

public:
    RosterSort(QTableView *view, RosterHeader *header, IdolTableModel *model, QWidget *window);

    // Gives the list the roster as read, and begins making the sort's keys
    // off the window's thread.
    void showRoster();

    // The table's number of the row at index of the list; 0 for none.
    qsizetype tableRow(const QModelIndex &index) const;
    // The list's index of the table's row n, 1 <= n <= the table's count.
    QModelIndex listIndex(qsizetype n) const;

private:
    QTableView *m_view;
    IdolTableModel *m_model;
    RosterOrder *m_order;
};

#endif // ROSTERSORT_H
