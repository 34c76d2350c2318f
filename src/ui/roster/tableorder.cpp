/*
 * Sorts a table by handing a permutation of its rows to the permutation model, and leaves the
 * source's own rows where they are. A sort takes the column's ranking if there is one, else gives
 * keysWanted a chance to supply it, else ranks the column from fresh keys. The source's signals
 * then either update the rankings held or drop them all. The current column and order are shared
 * with the comparison that places single rows, so they must match the permutation last set.
 */
#include "tableorder.h"

#include "permutationmodel.h"

#include <QAbstractItemModel>
#include <QModelIndex>

#include <cstddef>
#include <utility>

TableOrder::TableOrder(QAbstractItemModel *source, KeyOf keyOf, QObject *parent)
    : QObject(parent), m_source(source), m_keyOf(std::move(keyOf)), m_model(new PermutationModel(this))
{
    forgetAll();
    // Connected before the permutation model is, so that the rankings are
    // whole again when it asks where a row goes.
    connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // Every ranked column is updated, not just the sorted one, so that a later sort by another
        // column can use its ranking as it stands.
        for (size_t column = 0; column < m_rankings.size(); ++column) {
            if (m_rankings[column])
                m_rankings[column]->rowsInserted(first, last - first + 1, keyAt(int(column)));
        }
    });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        for (size_t column = 0; column < m_rankings.size(); ++column) {
            if (m_rankings[column])
                m_rankings[column]->rowsRemoved(first, last, keyAt(int(column)));
        }
    });
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                for (int column = topLeft.column(); column <= bottomRight.column() && column < int(m_rankings.size());
                     ++column) {
                    if (m_rankings[size_t(column)])
                        m_rankings[size_t(column)]->rowsChanged(topLeft.row(), bottomRight.row(), keyAt(column));
                }
            });
    // What else changes the table's shape leaves it in its own order, as
    // the permutation model does.
    connect(source, &QAbstractItemModel::modelReset, this, &TableOrder::forgetAll);
    connect(source, &QAbstractItemModel::layoutChanged, this, &TableOrder::forgetAll);
    connect(source, &QAbstractItemModel::rowsMoved, this, &TableOrder::forgetAll);
    connect(source, &QAbstractItemModel::columnsInserted, this, &TableOrder::forgetAll);
    connect(source, &QAbstractItemModel::columnsRemoved, this, &TableOrder::forgetAll);
    connect(source, &QAbstractItemModel::columnsMoved, this, &TableOrder::forgetAll);
    m_model->setSourceModel(source);
    // Column and order are read at each call, so this one function serves every later sort.
    m_model->setRowBefore([this](int a, int b) {
        return RowRanking::before(m_keyOf(a, m_column), a, m_keyOf(b, m_column), b, m_order);
    });
}

TableOrder::~TableOrder() = default;

void TableOrder::forgetAll()
{
    // Sized anew from the source, so that a column number below the size stays a valid index after
    // columns come or go.
    m_rankings.assign(size_t(m_source->columnCount()), std::nullopt);
    m_column = -1;
    m_order = Qt::AscendingOrder;
}

RowRanking::KeyAt TableOrder::keyAt(int column) const
{
    return [this, column](int row) { return m_keyOf(row, column); };
}

void TableOrder::setRanking(int column, RowRanking ranking)
{
    // A ranking of 100 rows that arrives when the table has 101 is dropped, and the next sort
    // ranks the column itself.
    if (column < 0 || column >= int(m_rankings.size()) || ranking.size() != m_source->rowCount())
        return;
    m_rankings[size_t(column)] = std::move(ranking);
}

bool TableOrder::isRanked(int column) const
{
    return column >= 0 && column < int(m_rankings.size()) && m_rankings[size_t(column)].has_value();
}

void TableOrder::keysWanted(int)
{
}

void TableOrder::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= int(m_rankings.size())) {
        m_column = -1;
        m_order = Qt::AscendingOrder;
        m_model->setOrder({});
        return;
    }
    // A reference to the column's slot, so that a ranking set during keysWanted is seen by the
    // second test.
    std::optional<RowRanking> &ranking = m_rankings[size_t(column)];
    if (!ranking)
        keysWanted(column);
    if (!ranking) {
        // Made here and dropped once ranked.
        std::vector<SortKey> keys;
        const int rows = m_source->rowCount();
        keys.reserve(size_t(rows));
        for (int row = 0; row < rows; ++row)
            keys.push_back(m_keyOf(row, column));
        ranking.emplace(keys);
    }
    m_column = column;
    m_order = order;
    m_model->setOrder(ranking->rows(order));
}
