#ifndef JOBLISTMODEL_H
#define JOBLISTMODEL_H

#include "recordtable.h"

#include <QAbstractListModel>
#include <QList>

// The job list as the drop-down list sees it: the job table's rows of one
// category, whose titles are decoded only when the list shows them, so that
// a click on an idol costs no text per job.
class JobListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY(JobListModel)

public:
    explicit JobListModel(const StatTable &jobs, QObject *parent = nullptr);

    // The job table's rows to list, in order; one reset for all of them.
    void setRows(QList<qsizetype> rows);
    const QList<qsizetype> &rows() const { return m_rows; }
    // The job table's row of entry, 0 <= entry < rowCount().
    qsizetype jobRow(int entry) const { return m_rows.at(entry); }

    int rowCount(const QModelIndex &parent = {}) const override;
    // The title as shown, cut when it is very long; the edit role gives it whole.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const StatTable &m_jobs;
    QList<qsizetype> m_rows;
};

#endif // JOBLISTMODEL_H
