/*
 * Offers the titles of chosen job table rows as a flat list, holding only the row numbers and
 * reading the text from the table on request.
 */
#include "joblistmodel.h"

#include "recordcolumns.h"
#include "showntext.h"

#include <utility>

JobListModel::JobListModel(const StatTable &jobs, QObject *parent)
    : QAbstractListModel(parent), m_jobs(jobs)
{
}

void JobListModel::setRows(QList<qsizetype> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int JobListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant JobListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Entries count from 0, but m_rows holds the table's own row numbers.
    const qsizetype n = m_rows.at(index.row());
    if (role == Qt::EditRole)
        return m_jobs.field(n, JobColumn::Job);
    return ShownText::ofField(m_jobs, n, JobColumn::Job);
}
