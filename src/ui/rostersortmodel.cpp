/*
 * Sorts a roster through a proxy that caches what it compares. lessThan() calls rank(), which
 * fills the missing values of the sorted column through valueOf(), sorts the source rows with
 * ascending() and stores a rank for each, so later comparisons only look up the stored results.
 * The caches are indexed by source row, so the handlers connected in setSourceModel() shift, blank
 * or clear them as the source changes and mark the ranks stale; the next comparison builds these
 * again.
 */
#include "rostersortmodel.h"

#include "idolrecord.h"
#include "idoltablemodel.h"
#include "jobfit.h"

#include <QLocale>
#include <QModelIndex>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// Qt 6.4 on Windows writes a sort key into a buffer twice the size it fills
// and compares the whole buffer, so that two keys of one text may differ:
// there the texts themselves are compared.
#ifdef Q_OS_WIN
constexpr bool sortKeysHold = false;
#else
constexpr bool sortKeysHold = true;
#endif

} // namespace

RosterSortModel::RosterSortModel(QObject *parent)
    : QSortFilterProxyModel(parent), m_collator(QLocale(QLocale::Korean))
{
    // A row saved while the list is sorted moves to its place at once.
    setDynamicSortFilter(true);
}

RosterSortModel::~RosterSortModel() = default;

void RosterSortModel::setSourceModel(QAbstractItemModel *source)
{
    // Only the connections made here are cut; the base class looks after its own.
    for (const QMetaObject::Connection &connection : std::as_const(m_watching))
        disconnect(connection);
    m_watching.clear();
    forgetAll();
    // Connected before the proxy's own handlers, which sort the rows that
    // changed: their values are brought up to date first.
    if (source) {
        // Later values move with their rows: inserting rows 3 to 4 into 10 values leaves 12, with
        // blanks at 3 and 4. A column with fewer values than first is left alone, and rank()
        // starts it afresh when its size is not the row count.
        m_watching << connect(source, &QAbstractItemModel::rowsInserted, this,
                              [this](const QModelIndex &, int first, int last) {
                                  m_ranked = false;
                                  for (std::vector<Value> &values : m_columns) {
                                      if (first <= int(values.size()))
                                          values.insert(values.begin() + first, size_t(last - first + 1), Value());
                                  }
                              });
        // Removing rows 2 to 3 of 10 leaves 8 values, and that of old row 4 is then found at 2.
        m_watching << connect(source, &QAbstractItemModel::rowsRemoved, this,
                              [this](const QModelIndex &, int first, int last) {
                                  m_ranked = false;
                                  for (std::vector<Value> &values : m_columns) {
                                      if (last < int(values.size()))
                                          values.erase(values.begin() + first, values.begin() + last + 1);
                                  }
                              });
        // The changed rows are blanked in every column, whichever columns the signal names, and
        // read again when next ranked.
        m_watching << connect(source, &QAbstractItemModel::dataChanged, this,
                              [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                  m_ranked = false;
                                  for (std::vector<Value> &values : m_columns) {
                                      for (int row = topLeft.row(); row <= bottomRight.row() && row < int(values.size());
                                           ++row)
                                          values[size_t(row)] = Value();
                                  }
                              });
        // After these three signals a cached value may belong to another row, so nothing is kept.
        m_watching << connect(source, &QAbstractItemModel::modelReset, this, [this] { forgetAll(); });
        m_watching << connect(source, &QAbstractItemModel::layoutChanged, this, [this] { forgetAll(); });
        m_watching << connect(source, &QAbstractItemModel::rowsMoved, this, [this] { forgetAll(); });
    }
    QSortFilterProxyModel::setSourceModel(source);
}

void RosterSortModel::forgetAll()
{
    for (std::vector<Value> &values : m_columns)
        values.clear();
    // With no column chosen, the next rank() has to set m_values again before anything reads
    // through it.
    m_values = nullptr;
    m_valueColumn = -1;
    m_ranked = false;
}

bool RosterSortModel::filterAcceptsRow(int, const QModelIndex &) const
{
    return true;
}

const RosterSortModel::Value &RosterSortModel::valueOf(int row) const
{
    Value &value = (*m_values)[size_t(row)];
    if (!value.known) {
        // The whole field, as the roster keeps it.
        const QString text = sourceModel()->index(row, m_valueColumn).data(Qt::EditRole).toString();
        // Columns before this bound are compared as text even when they hold digits.
        if (m_valueColumn >= firstStatColumn - 1)
            value.number = statValue(text);
        // Just one of number, text and plain is filled; ascending() relies on this when it reads
        // text without checking it.
        if (!value.number && sortKeysHold)
            value.text = m_collator.sortKey(text);
        else if (!value.number)
            value.plain = text;
        value.known = true;
    }
    return value;
}

// Numbers before texts, each in their own order.
bool RosterSortModel::ascending(const Value &a, const Value &b) const
{
    if (a.number && b.number)
        return *a.number < *b.number;
    // One number and one text: the number goes first, whatever its size.
    if (a.number.has_value() != b.number.has_value())
        return a.number.has_value();
    if (!sortKeysHold)
        return m_collator.compare(a.plain, b.plain) < 0;
    return a.text->compare(*b.text) < 0;
}

QVariant RosterSortModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Here section is a row of the sorted list, so the place given is the one in that order and
    // not the table's.
    if (orientation == Qt::Vertical && role == Qt::AccessibleTextRole && section >= 0 && section < rowCount())
        return IdolTableModel::placeSaid(rowCount(), section);
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

void RosterSortModel::rank(int column) const
{
    const int rows = sourceModel()->rowCount();
    // The values of the column left behind stay in m_columns, so going back to it reads no
    // unchanged field again and only ranks anew.
    if (column != m_valueColumn) {
        m_values = &m_columns[size_t(column)];
        m_valueColumn = column;
        m_ranked = false;
    }
    if (int(m_values->size()) != rows) {
        m_values->assign(size_t(rows), Value());
        m_ranked = false;
    }
    if (m_ranked)
        return;
    std::vector<int> order(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        order[size_t(row)] = row;
        // Filled before the sort, since the comparison below reads m_values directly and a blank
        // has neither a number nor a text.
        valueOf(row);
    }
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return ascending((*m_values)[size_t(a)], (*m_values)[size_t(b)]); });
    m_ranks.assign(size_t(rows), 0);
    m_numbers.assign(size_t(rows), false);
    int place = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const Value &value = (*m_values)[size_t(order[i])];
        // The place grows only when a value is greater than the one before it: 70, 50, 70 in rows
        // 0 to 2 give the ranks 1, 0, 1.
        if (i > 0 && ascending((*m_values)[size_t(order[i - 1])], value))
            ++place;
        m_ranks[size_t(order[i])] = place;
        m_numbers[size_t(order[i])] = value.number.has_value();
    }
    m_ranked = true;
}

bool RosterSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    rank(left.column());
    const size_t a = size_t(left.row());
    const size_t b = size_t(right.row());
    // In descending order the base class asks lessThan(b, a) to learn whether a goes before b.
    // With a number in a and a text in b, the right side is the number and the answer is true, so
    // a still goes first.
    if (m_numbers[a] != m_numbers[b]) {
        // Numbers first in either order: the descending sort asks the other
        // way round.
        return sortOrder() == Qt::AscendingOrder ? bool(m_numbers[a]) : bool(m_numbers[b]);
    }
    // Equal ranks give false both ways round, and the base class's stable sort then leaves those
    // rows in source order.
    return m_ranks[a] < m_ranks[b];
}
