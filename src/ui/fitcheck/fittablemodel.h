#ifndef FITTABLEMODEL_H
#define FITTABLEMODEL_H

#include "categoryrows.h"
#include "jobfit.h"
#include "recordtable.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>

#include <memory>
#include <vector>

class IdolTableModel;
class SortKey;
class SortKeyMaker;
struct FitSummary;

// The fit table: one idol against every job of its category, or one job
// against every idol of its category, on the comparison the result labels
// show, in the file's order; the view sorts it as the roster is sorted,
// through a permutation (FitTableView). It reads the roster and the job
// table in place and follows every change of the roster's model; a row's
// comparison is worked out only when the row is shown, or when a sort
// asks for every row's key.
class FitTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(FitTableModel)

public:
    enum class Kind { JobsOfIdol, IdolsOfJob };
    enum class Column { Name, Verdict, Total, FirstStat };
    static constexpr int columnTotal = int(Column::FirstStat) + statCount;

    FitTableModel(Kind kind, IdolTableModel &idols, const StatTable &jobs, QObject *parent = nullptr);
    ~FitTableModel() override;

    Kind kind() const { return m_kind; }

    // JobsOfIdol: the idol whose jobs are listed, an index of the roster's
    // model; none lists nothing.
    void setIdol(const QPersistentModelIndex &idol);
    // IdolsOfJob: the job table's row that the job list lists for the job
    // chosen, whose category the idols are of; 0 lists nothing.
    void setJob(qsizetype jobRow);

    // Whether there is an idol, or a job, to list rows for.
    bool hasSubject() const;
    // The idol's name, or the job's title, as shown.
    QString subjectName() const;
    // The category whose jobs or idols are listed.
    QString category() const { return m_category; }
    // The table's row of the idol the list shows, from 1; 0 for none.
    qsizetype idolTableRow() const;
    // The job table's row chosen (IdolsOfJob), 0 for none.
    qsizetype jobRow() const { return m_kind == Kind::IdolsOfJob ? m_subjectJob : 0; }

    // The table's row (the roster's or the job table's) at row. For
    // JobsOfIdol, row is also the job list's entry of the same job.
    qsizetype tableRow(int row) const;

    // The key the sort goes by of row's cell in column: a name in Korean
    // order; the stats short, the total short and a stat's shortfall as
    // numbers, and what cannot be compared as a text after them. Worked
    // out from the comparison's numbers, without its texts, and not kept.
    SortKey sortKey(const SortKeyMaker &maker, int row, int column) const;

    // The row's cells in words, as a screen reader hears them.
    QString rowSaid(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Around a change of every row's comparison at once (the idol whose jobs
    // are listed was changed), told before the rows' dataChanged and after.
    void rowsAboutToBeComparedAnew();
    void rowsComparedAnew();

private:
    void rebuild();
    void rowsAdded(int first, int last);
    void rowsGone(int first, int last);
    void rowChanged(int first, int last);
    bool listsIdol(qsizetype n) const;
    void insertListed(qsizetype n);
    void removeListed(int i);
    // The comparison of the row at i, without its texts.
    StatGaps gapsOf(int i) const;
    // The summary of the row at i, worked out once.
    const FitSummary &summary(int i) const;
    FitSummary computeSummary(int i) const;
    // Every listed job's first row of its title, in one pass over the job
    // table, for a sort of many jobs by their comparisons.
    void lookUpTitles() const;
    StatTexts jobStats(int i) const;
    // The job table's first row titled as the job at file index i.
    qsizetype firstJobRow(int i) const;

    const Kind m_kind;
    IdolTableModel &m_idols;
    const IdolTable &m_idolTable;
    const StatTable &m_jobs;

    QPersistentModelIndex m_subjectIdol;
    qsizetype m_subjectJob = 0;
    QString m_category;
    // The first row titled as the chosen job, whose stats every idol is
    // compared with (IdolsOfJob).
    StatTexts m_subjectJobStats;
    // The same as the comparison reads them.
    StatNumbers m_subjectJobNumbers;
    // The idol's stats (JobsOfIdol), as the comparison reads them.
    StatNumbers m_subjectIdolNumbers;
    // The user's decimal separator when the rows were listed: every row is
    // compared with the same.
    QChar m_separator = u'.';

    // The rows listed, as table rows in the file's order.
    QList<qsizetype> m_listed;
    CategoryRows<StatTable> m_jobsOfCategory;
    CategoryRows<IdolTable> m_idolsOfCategory;
    mutable std::vector<std::unique_ptr<FitSummary>> m_summaries;
    // For JobsOfIdol, the first row of each listed job's title; 0 until
    // looked up, and whether all were looked up at once.
    mutable std::vector<qsizetype> m_firstRows;
    mutable bool m_titlesLookedUp = false;
};

#endif // FITTABLEMODEL_H
