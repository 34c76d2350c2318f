/*
 * Shows all the rows of a source model in an order handed to it, or in the source's own order when
 * it has none. Two lists carry the mapping: m_rows gives the source row at each shown row, and
 * m_places is its inverse. While an order is in force, inserted, removed and changed source rows
 * are fitted in one at a time by the m_before comparison, so views keep their selection and scroll
 * position. Other changes of shape drop the order with a reset, and it has to be set again
 * afterwards.
 */
#include "permutationmodel.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <cstddef>
#include <utility>

PermutationModel::PermutationModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

PermutationModel::~PermutationModel() = default;

// The old source's connections go first, or its signals would still move rows here. A new source
// starts without an order.
void PermutationModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const QMetaObject::Connection &connection : std::as_const(m_watching))
        disconnect(connection);
    m_watching.clear();
    m_ordered = false;
    m_rows.clear();
    m_places.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // With an order in force nothing is announced yet: where a new row belongs depends on its
        // content, which can be compared only once the source has it.
        m_watching << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                              [this](const QModelIndex &, int first, int last) {
                                  if (!m_ordered)
                                      beginInsertRows({}, first, last);
                              });
        m_watching << connect(source, &QAbstractItemModel::rowsInserted, this,
                              [this](const QModelIndex &, int first, int last) {
                                  if (m_ordered)
                                      sourceRowsInserted(first, last);
                                  else
                                      endInsertRows();
                              });
        // Removal is the other way round: the rows leave the shown list while the source still has
        // them, and the numbers are closed up afterwards.
        m_watching << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                              [this](const QModelIndex &, int first, int last) {
                                  if (m_ordered)
                                      sourceRowsAboutToBeRemoved(first, last);
                                  else
                                      beginRemoveRows({}, first, last);
                              });
        m_watching << connect(source, &QAbstractItemModel::rowsRemoved, this,
                              [this](const QModelIndex &, int first, int last) {
                                  if (m_ordered)
                                      sourceRowsRemoved(first, last);
                                  else
                                      endRemoveRows();
                              });
        m_watching << connect(source, &QAbstractItemModel::dataChanged, this, &PermutationModel::sourceDataChanged);
        // A run of source rows may be scattered over the shown list, so a vertical change is
        // reported for all of it.
        m_watching << connect(source, &QAbstractItemModel::headerDataChanged, this,
                              [this](Qt::Orientation orientation, int first, int last) {
                                  if (orientation == Qt::Vertical && m_ordered)
                                      emit headerDataChanged(orientation, 0, rowCount() - 1);
                                  else
                                      emit headerDataChanged(orientation, first, last);
                              });
        // What else may change the source's shape gives back its own order,
        // as a reset.
        const auto aboutToReset = [this] { beginResetModel(); };
        const auto reset = [this] {
            m_ordered = false;
            m_rows.clear();
            m_places.clear();
            endResetModel();
        };
        // The signals come in pairs, the first opening the reset and the second closing it.
        // Connecting only one of a pair would leave a reset open or end one never begun.
        m_watching << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, aboutToReset);
        m_watching << connect(source, &QAbstractItemModel::modelReset, this, reset);
        m_watching << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, aboutToReset);
        m_watching << connect(source, &QAbstractItemModel::layoutChanged, this, reset);
        m_watching << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, aboutToReset);
        m_watching << connect(source, &QAbstractItemModel::rowsMoved, this, reset);
        m_watching << connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, aboutToReset);
        m_watching << connect(source, &QAbstractItemModel::columnsInserted, this, reset);
        m_watching << connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, aboutToReset);
        m_watching << connect(source, &QAbstractItemModel::columnsRemoved, this, reset);
        m_watching << connect(source, &QAbstractItemModel::columnsAboutToBeMoved, this, aboutToReset);
        m_watching << connect(source, &QAbstractItemModel::columnsMoved, this, reset);
    }
    endResetModel();
}

// An empty order brings back the source's own. Any other must hold each source row exactly once;
// the assertion checks only the number of entries. It must also be sorted by m_before, since later
// insertions search it by halves.
void PermutationModel::setOrder(std::vector<int> order)
{
    Q_ASSERT(order.empty() || (sourceModel() && int(order.size()) == sourceModel()->rowCount()));
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The persistent indexes, the selection among them, are noted as source rows while the old
    // order still holds, then looked up in the new one. An index on shown row 0 of {2, 0, 1}
    // stands for source row 2, and moves to shown row 2 under {0, 1, 2}.
    std::vector<int> sources;
    sources.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        sources.push_back(sourceRow(index.row()));
    m_ordered = !order.empty();
    m_rows = std::move(order);
    placeAll();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(rowOf(sources[size_t(i)]), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Rebuilds the inverse from m_rows: {2, 0, 1} gives the places {1, 2, 0}. A source row that is not
// listed, as in the middle of an insertion or removal, keeps -1. Needed after every change to
// m_rows, before anyone maps an index again.
void PermutationModel::placeAll()
{
    if (!m_ordered) {
        m_rows.clear();
        m_places.clear();
        return;
    }
    m_places.assign(size_t(sourceModel()->rowCount()), -1);
    for (size_t row = 0; row < m_rows.size(); ++row)
        m_places[size_t(m_rows[row])] = int(row);
}

// Binary search for the first shown row that does not come before source. It relies on m_rows
// being sorted and not containing source itself. Where m_before ranks rows equal, the result is
// ahead of them.
int PermutationModel::placeFor(int source) const
{
    const auto place = std::partition_point(m_rows.begin(), m_rows.end(),
                                            [&](int other) { return m_before(other, source); });
    return int(place - m_rows.begin());
}

// Makes room in the numbering first, then lists the new rows. With {2, 0, 1} and one row inserted
// at 1, the old entries become {3, 0, 2}, and source row 1 is then put in its place.
void PermutationModel::sourceRowsInserted(int first, int last)
{
    const int count = last - first + 1;
    for (int &source : m_rows) {
        if (source >= first)
            source += count;
    }
    placeAll();
    // Each row is announced by itself, as neighbours in the source may land far apart here.
    for (int source = first; source <= last; ++source) {
        const int row = placeFor(source);
        beginInsertRows({}, row, row);
        m_rows.insert(m_rows.begin() + row, source);
        // The inverse is complete before endInsertRows tells listeners, who may map indexes at
        // once.
        placeAll();
        endInsertRows();
    }
}

// The remaining entries keep their old numbers here, because the source has not removed anything
// yet. The shown row is looked up afresh each time, since every erasure moves the rows below it.
void PermutationModel::sourceRowsAboutToBeRemoved(int first, int last)
{
    for (int source = last; source >= first; --source) {
        const int row = m_places[size_t(source)];
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        placeAll();
        endRemoveRows();
    }
}

// Only renumbers, as the views have been told already: with source row 1 gone, {3, 0, 2} becomes
// {2, 0, 1}.
void PermutationModel::sourceRowsRemoved(int first, int last)
{
    const int count = last - first + 1;
    for (int &source : m_rows) {
        if (source > last)
            source -= count;
    }
    placeAll();
}

void PermutationModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                         const QList<int> &roles)
{
    if (!m_ordered) {
        emit dataChanged(index(topLeft.row(), topLeft.column()), index(bottomRight.row(), bottomRight.column()), roles);
        return;
    }
    for (int source = topLeft.row(); source <= bottomRight.row(); ++source) {
        int row = m_places[size_t(source)];
        // A row is in place if it does not come before the one above and the one below does not
        // come before it. Equal neighbours therefore never cause a move, and the first and last
        // rows have one side less to check.
        const bool inPlace = (row == 0 || !m_before(source, m_rows[size_t(row - 1)]))
            && (row + 1 == int(m_rows.size()) || !m_before(m_rows[size_t(row + 1)], source));
        if (!inPlace) {
            // The row moves to its place; the rows between move by one.
            emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
            const QModelIndexList before = persistentIndexList();
            std::vector<int> sources;
            sources.reserve(size_t(before.size()));
            for (const QModelIndex &index : before)
                sources.push_back(m_rows[size_t(index.row())]);
            // The row is taken out before the search, since its changed content could break the
            // sorting placeFor relies on. If b in {a, b, c} turns into d, the search runs over {a,
            // c} and gives row 2.
            m_rows.erase(m_rows.begin() + row);
            row = placeFor(source);
            m_rows.insert(m_rows.begin() + row, source);
            placeAll();
            QModelIndexList after;
            after.reserve(before.size());
            for (qsizetype i = 0; i < before.size(); ++i)
                after << index(m_places[size_t(sources[size_t(i)])], before[i].column());
            changePersistentIndexList(before, after);
            emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        }
        // Sent after any move, with the row's new place.
        emit dataChanged(index(row, topLeft.column()), index(row, bottomRight.column()), roles);
    }
}

QModelIndex PermutationModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex PermutationModel::parent(const QModelIndex &) const
{
    return {};
}

int PermutationModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    // Counted from m_rows, which grows and shrinks in step with the rows announced, while the
    // source's count changes for a whole block at once.
    return m_ordered ? int(m_rows.size()) : sourceModel()->rowCount();
}

int PermutationModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

bool PermutationModel::hasChildren(const QModelIndex &parent) const
{
    // Answered from this model's own counts, so it agrees with rowCount even halfway through an
    // insertion.
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QModelIndex PermutationModel::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

QVariant PermutationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return {};
    // A row's header tells a reader the row's place in the list, which is
    // the place shown: that one is not mapped.
    if (orientation == Qt::Vertical && role != Qt::AccessibleTextRole && section >= 0 && section < rowCount())
        section = sourceRow(section);
    return sourceModel()->headerData(section, orientation, role);
}

bool PermutationModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (!sourceModel())
        return false;
    // Here the section is mapped for every role, unlike in headerData. Columns are not reordered,
    // so horizontal sections pass as they are.
    if (orientation == Qt::Vertical && section >= 0 && section < rowCount())
        section = sourceRow(section);
    return sourceModel()->setHeaderData(section, orientation, value, role);
}

QModelIndex PermutationModel::mapToSource(const QModelIndex &proxyIndex) const
{
    // An index of another model gives an invalid one, as its row would mean something else here.
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.model() != this)
        return {};
    return sourceModel()->index(sourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex PermutationModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel())
        return {};
    const int row = rowOf(sourceIndex.row());
    // A negative row means the source row has no place in the shown list, so there is no index to
    // give.
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}
