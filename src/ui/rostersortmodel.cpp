#include "rostersortmodel.h"

#include "idolrecord.h"
#include "jobfit.h"

#include <QLocale>

RosterSortModel::RosterSortModel(QObject *parent)
    : QSortFilterProxyModel(parent), m_collator(QLocale(QLocale::Korean))
{
    // A row saved while the list is sorted moves to its place at once.
    setDynamicSortFilter(true);
}

RosterSortModel::~RosterSortModel() = default;

void RosterSortModel::setSourceModel(QAbstractItemModel *source)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_watching))
        disconnect(connection);
    m_watching.clear();
    forgetAll();
    // Connected before the proxy's own handlers, which sort the rows that
    // changed: their values are brought up to date first.
    if (source) {
        m_watching << connect(source, &QAbstractItemModel::rowsInserted, this,
                              [this](const QModelIndex &, int first, int last) {
                                  if (first <= int(m_values.size()))
                                      m_values.insert(m_values.begin() + first, size_t(last - first + 1), Value());
                              });
        m_watching << connect(source, &QAbstractItemModel::rowsRemoved, this,
                              [this](const QModelIndex &, int first, int last) {
                                  if (last < int(m_values.size()))
                                      m_values.erase(m_values.begin() + first, m_values.begin() + last + 1);
                              });
        m_watching << connect(source, &QAbstractItemModel::dataChanged, this,
                              [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                  for (int row = topLeft.row(); row <= bottomRight.row() && row < int(m_values.size());
                                       ++row)
                                      m_values[size_t(row)] = Value();
                              });
        m_watching << connect(source, &QAbstractItemModel::modelReset, this, [this] { forgetAll(); });
        m_watching << connect(source, &QAbstractItemModel::layoutChanged, this, [this] { forgetAll(); });
        m_watching << connect(source, &QAbstractItemModel::rowsMoved, this, [this] { forgetAll(); });
    }
    QSortFilterProxyModel::setSourceModel(source);
}

void RosterSortModel::forgetAll()
{
    m_values.clear();
    m_valueColumn = -1;
}

bool RosterSortModel::filterAcceptsRow(int, const QModelIndex &) const
{
    return true;
}

const RosterSortModel::Value &RosterSortModel::valueOf(const QModelIndex &sourceIndex) const
{
    const int rows = sourceModel()->rowCount();
    if (sourceIndex.column() != m_valueColumn || int(m_values.size()) != rows) {
        m_values.assign(size_t(rows), Value());
        m_valueColumn = sourceIndex.column();
    }
    Value &value = m_values[size_t(sourceIndex.row())];
    if (!value.known) {
        // The whole field, as the roster keeps it.
        const QString text = sourceIndex.data(Qt::EditRole).toString();
        if (sourceIndex.column() >= IdolRecord::FirstStatColumn - 1)
            value.number = statValue(text);
        if (!value.number)
            value.text = m_collator.sortKey(text);
        value.known = true;
    }
    return value;
}

bool RosterSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const Value &a = valueOf(left);
    const Value &b = valueOf(right);
    if (a.number && b.number)
        return *a.number < *b.number;
    if (a.number.has_value() != b.number.has_value()) {
        // Numbers first in either order: the descending sort asks the other
        // way round.
        const bool ascending = sortOrder() == Qt::AscendingOrder;
        return ascending ? a.number.has_value() : !a.number.has_value();
    }
    return a.text->compare(*b.text) < 0;
}
