#ifndef TABLEORDER_H
#define TABLEORDER_H

#include "rowranking.h"
#include "sortkey.h"

#include <QObject>
#include <Qt>

#include <functional>
#include <optional>
#include <vector>

class PermutationModel;
class QAbstractItemModel;

// A flat table's rows in the order of one of its columns, for a view that
// reads model(): each column's rows ranked once for both directions, the
// ranking kept as rows arrive, change and go, and the order handed over as
// one permutation. Rows that arrive or change while sorted go to their
// place at once. A column keeps its ranking and none of its keys: the keys
// are made for a ranking and dropped after it, and a row that arrives or
// changes finds its place by the keys of the few rows a binary search
// compares it with. Any table: what it knows of one is its rows and the key
// of a cell.
class TableOrder : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TableOrder)

public:
    // The key of the cell at row, column (from 0), made on the window's
    // thread for the rows a row that arrives or changes is compared with,
    // and for a column whose ranking was not made elsewhere.
    using KeyOf = std::function<SortKey(int row, int column)>;

    TableOrder(QAbstractItemModel *source, KeyOf keyOf, QObject *parent = nullptr);
    ~TableOrder() override;

    PermutationModel *model() const { return m_model; }

    // Sorts by column in order; column -1 gives back the table's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder);
    int column() const { return m_column; }

    // A ranking made elsewhere, a thread of the caller's for one, of every
    // row of the table as it is now.
    void setRanking(int column, RowRanking ranking);
    bool isRanked(int column) const;

protected:
    // A sort needs column's ranking and has none: the last chance to give
    // it (setRanking) before the column's keys are made here.
    virtual void keysWanted(int column);

private:
    RowRanking::KeyAt keyAt(int column) const;
    void forgetAll();

    QAbstractItemModel *m_source;
    KeyOf m_keyOf;
    PermutationModel *m_model;
    // Each column's ranking, or none yet.
    std::vector<std::optional<RowRanking>> m_rankings;
    int m_column = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};

#endif // TABLEORDER_H
