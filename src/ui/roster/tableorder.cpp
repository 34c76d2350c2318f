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
    // Connected before the permutation model is, so that a row that arrives
    // or changes has its keys when the model asks where it goes.
    connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (size_t column = 0; column < m_keys.size(); ++column) {
            m_rankings[column].reset();
            if (!m_keys[column])
                continue;
            std::vector<SortKey> arrived;
            for (int row = first; row <= last; ++row)
                arrived.push_back(m_keyOf(row, int(column)));
            m_keys[column]->insert(m_keys[column]->begin() + first, arrived.begin(), arrived.end());
        }
    });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        for (size_t column = 0; column < m_keys.size(); ++column) {
            m_rankings[column].reset();
            if (m_keys[column])
                m_keys[column]->erase(m_keys[column]->begin() + first, m_keys[column]->begin() + last + 1);
        }
    });
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                for (int column = topLeft.column(); column <= bottomRight.column() && column < int(m_keys.size());
                     ++column) {
                    m_rankings[size_t(column)].reset();
                    if (!m_keys[size_t(column)])
                        continue;
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                        (*m_keys[size_t(column)])[size_t(row)] = m_keyOf(row, column);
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
    m_model->setRowBefore([this](int a, int b) {
        const std::vector<SortKey> &keys = *m_keys[size_t(m_column)];
        return RowRanking::before(keys[size_t(a)], a, keys[size_t(b)], b, m_order);
    });
}

TableOrder::~TableOrder() = default;

void TableOrder::forgetAll()
{
    const size_t columns = size_t(m_source->columnCount());
    m_keys.assign(columns, std::nullopt);
    m_rankings.assign(columns, std::nullopt);
    m_column = -1;
    m_order = Qt::AscendingOrder;
}

void TableOrder::setKeys(int column, std::vector<SortKey> keys, std::optional<RowRanking> ranking)
{
    if (column < 0 || column >= int(m_keys.size()) || int(keys.size()) != m_source->rowCount())
        return;
    m_keys[size_t(column)] = std::move(keys);
    m_rankings[size_t(column)] = std::move(ranking);
}

bool TableOrder::hasKeys(int column) const
{
    return column >= 0 && column < int(m_keys.size()) && m_keys[size_t(column)].has_value();
}

void TableOrder::keysWanted(int)
{
}

const std::vector<SortKey> &TableOrder::keys(int column)
{
    if (!m_keys[size_t(column)])
        keysWanted(column);
    std::optional<std::vector<SortKey>> &keys = m_keys[size_t(column)];
    if (!keys) {
        keys.emplace();
        const int rows = m_source->rowCount();
        keys->reserve(size_t(rows));
        for (int row = 0; row < rows; ++row)
            keys->push_back(m_keyOf(row, column));
    }
    return *keys;
}

void TableOrder::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= int(m_keys.size())) {
        m_column = -1;
        m_order = Qt::AscendingOrder;
        m_model->setOrder({});
        return;
    }
    std::optional<RowRanking> &ranking = m_rankings[size_t(column)];
    if (!ranking)
        ranking.emplace(keys(column));
    m_column = column;
    m_order = order;
    m_model->setOrder(ranking->rows(order, *m_keys[size_t(column)]));
}
