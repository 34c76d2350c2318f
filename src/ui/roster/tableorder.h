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
// reads model(): each column's keys made once and kept as rows arrive,
// change and go, the rows ranked once a column for both directions, and
// the order handed over as one permutation. Rows that arrive or change
// while sorted go to their place at once. Any table: what it knows of one
// is its rows and the key of a cell.
class TableOrder : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TableOrder)

public:
    // The key of the cell at row, column (from 0), made on the window's
    // thread for rows that arrive or change, and for a column whose keys
    // were not made elsewhere.
    using KeyOf = std::function<SortKey(int row, int column)>;

    TableOrder(QAbstractItemModel *source, KeyOf keyOf, QObject *parent = nullptr);
    ~TableOrder() override;

    PermutationModel *model() const { return m_model; }

    // Sorts by column in order; column -1 gives back the table's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder);
    int column() const { return m_column; }
    Qt::SortOrder order() const { return m_order; }

    // Keys made elsewhere, a thread of the caller's for one, of every row
    // of the table as it is now, and their ranking where it was made too.
    void setKeys(int column, std::vector<SortKey> keys, std::optional<RowRanking> ranking = std::nullopt);
    bool hasKeys(int column) const;

protected:
    // A sort needs column's keys and has none: the last chance to give them
    // (setKeys) before they are made here.
    virtual void keysWanted(int column);

private:
    const std::vector<SortKey> &keys(int column);
    void forgetAll();

    QAbstractItemModel *m_source;
    KeyOf m_keyOf;
    PermutationModel *m_model;
    // Each column's keys, by row, or none yet; and its ranking, while no
    // row has changed since.
    std::vector<std::optional<std::vector<SortKey>>> m_keys;
    std::vector<std::optional<RowRanking>> m_rankings;
    int m_column = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};

#endif // TABLEORDER_H
