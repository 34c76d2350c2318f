/*
 * Lets Qt item views read a roster table that lives outside the model, and carries out edits on
 * it. Views ask by index, counted from 0, while the table counts rows from 1, so reads add one to
 * the row and edits take one off. An edit that adds or removes a row runs between the begin and
 * end calls Qt needs, and one that replaces a row is followed by dataChanged. An edit made to the
 * table directly would leave the views out of step.
 */
#include "idoltablemodel.h"

#include "recordcolumns.h"
#include "showntext.h"

#include <utility>

// Keeps a reference to the table, which therefore has to outlive the model.
IdolTableModel::IdolTableModel(IdolTable &table, QObject *parent)
    : QAbstractTableModel(parent), m_table(table)
{
}

int IdolTableModel::rowCount(const QModelIndex &parent) const
{
    // An item view counts rows in int; a roster never comes near that.
    return parent.isValid() ? 0 : int(m_table.count());
}

int IdolTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : recordFieldCount;
}

// The list shows each field cut to a length it can draw at once; the edit
// role gives the field whole, as the roster keeps it. A screen reader reads
// a stat under its stat's name, "보컬 55", since it reads a row cell by cell
// without the headers.
QVariant IdolTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole))
        return {};
    const qsizetype n = index.row() + 1;
    const IdolColumn column = columnAt<IdolColumn>(index.column());
    if (role == Qt::EditRole)
        return m_table.field(n, column);
    const QString shown = ShownText::ofField(m_table, n, column);
    if (role == Qt::DisplayRole || !isStatColumn(column) || index.column() >= m_headers.size())
        return shown;
    // An empty stat gives "보컬 없음", so that a reader hears the column instead of passing it over.
    return m_headers.at(index.column()) + u' ' + (shown.isEmpty() ? QStringLiteral("없음") : shown);
}


QVariant IdolTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    if (orientation == Qt::Vertical && role == Qt::AccessibleTextRole && section >= 0 && section < rowCount())
        return placeSaid(rowCount(), section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString IdolTableModel::placeSaid(int rows, int row)
{
    return QStringLiteral("%1명 중 %2번째").arg(rows).arg(row + 1);
}

bool IdolTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= recordFieldCount)
        return false;
    // Titles may be set in any order: setting section 2 first leaves empty titles at 0 and 1.
    while (m_headers.size() <= section)
        m_headers.append(QString());
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

qsizetype IdolTableModel::appendRecord(const IdolRecord &record)
{
    // Before the append the count is the row, from 0, that the new record will get; after it, the
    // count is the record's number in the table, which is returned.
    const int row = int(m_table.count());
    beginInsertRows({}, row, row);
    m_table.append() = record;
    endInsertRows();
    return m_table.count();
}

// dataChanged goes out whether or not the table was written, so listeners hear of each save.
void IdolTableModel::setRecord(qsizetype n, const IdolRecord &record)
{
    // Saving an idol unchanged is no change to the roster.
    if (!m_table.rowEquals(n, record))
        m_table.setRow(n, record);
    emit dataChanged(index(int(n - 1), columnIndex(IdolColumn::Name)), index(int(n - 1), columnIndex(IdolColumn::Language)),
                     {Qt::DisplayRole});
}

void IdolTableModel::removeRecord(qsizetype n)
{
    beginRemoveRows({}, int(n - 1), int(n - 1));
    m_table.remove(n);
    endRemoveRows();
}

void IdolTableModel::insertStoredRow(qsizetype n, const IdolTable::StoredRow &row, quint64 revision)
{
    beginInsertRows({}, int(n - 1), int(n - 1));
    m_table.insertStoredRow(n, row);
    // The revision is put back before endInsertRows, whose rowsInserted signal may lead a listener
    // to read it.
    m_table.restoreRevision(revision);
    endInsertRows();
}

void IdolTableModel::setStoredRow(qsizetype n, const IdolTable::StoredRow &row, quint64 revision)
{
    m_table.setStoredRow(n, row);
    m_table.restoreRevision(revision);
    emit dataChanged(index(int(n - 1), columnIndex(IdolColumn::Name)), index(int(n - 1), columnIndex(IdolColumn::Language)),
                     {Qt::DisplayRole});
}

void IdolTableModel::removeRecord(qsizetype n, quint64 revision)
{
    beginRemoveRows({}, int(n - 1), int(n - 1));
    m_table.remove(n);
    m_table.restoreRevision(revision);
    endRemoveRows();
}
