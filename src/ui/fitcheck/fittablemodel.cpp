/*
 * Lists the table rows of one category and works out a row's comparison when data() or sortKey()
 * asks for it. rebuild() refills the list from the subject and empties the caches, while the
 * handlers of the roster's signals patch the same state in place where they can. m_listed,
 * m_summaries and m_firstRows run parallel by list position, so they must grow and shrink
 * together. Model rows count from 0 but table rows from 1, which leaves 0 free to mean none or, in
 * m_firstRows, not looked up yet.
 */
#include "fittablemodel.h"

#include "fitsummary.h"
#include "idoltablemodel.h"
#include "jobfit.h"
#include "showntext.h"
#include "sortkey.h"
#include "statnames.h"

#include <QColor>
#include <QHash>
#include <QModelIndex>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace {

// Beyond this many jobs a sort looks every title's first row up in one pass
// over the job table rather than one search for each.
constexpr qsizetype titleSearchLimit = 64;

// Column 3 is stat 0 and column 5 is stat 2. Name, Verdict and Total would give a negative index,
// so callers deal with them first.
int statOf(int column)
{
    return column - int(FitTableModel::Column::FirstStat);
}

} // namespace

// The roster's model and the job table are held by reference, so both must outlive this model.
FitTableModel::FitTableModel(Kind kind, IdolTableModel &idols, const StatTable &jobs, QObject *parent)
    : QAbstractTableModel(parent), m_kind(kind), m_idols(idols), m_idolTable(idols.table()), m_jobs(jobs)
{
    // Connected when the window is made, before the roster's list is given
    // its model: by the time the list tells the window of a change, these
    // rows already follow it.
    connect(&idols, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsAdded(first, last); });
    connect(&idols, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsGone(first, last); });
    connect(&idols, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                rowChanged(topLeft.row(), bottomRight.row());
            });
    // A reset or a new layout does not say where each row went, so the plain row numbers in
    // m_listed cannot be adjusted and are read afresh.
    connect(&idols, &QAbstractItemModel::modelReset, this, [this] { rebuild(); });
    connect(&idols, &QAbstractItemModel::layoutChanged, this, [this] { rebuild(); });
}

// Defined here, where FitSummary is a complete type: the header only declares it, and destroying
// the unique_ptrs needs its definition.
FitTableModel::~FitTableModel() = default;

void FitTableModel::setIdol(const QPersistentModelIndex &idol)
{
    // The same idol again is no change: a reset would cost the view its selection and the rows
    // their kept comparisons.
    if (m_kind != Kind::JobsOfIdol || (idol == m_subjectIdol && idol.isValid() == m_subjectIdol.isValid()))
        return;
    m_subjectIdol = idol;
    rebuild();
}

void FitTableModel::setJob(qsizetype jobRow)
{
    if (m_kind != Kind::IdolsOfJob || jobRow == m_subjectJob)
        return;
    m_subjectJob = jobRow;
    rebuild();
}

bool FitTableModel::hasSubject() const
{
    return m_kind == Kind::JobsOfIdol ? m_subjectIdol.isValid() : m_subjectJob != 0;
}

qsizetype FitTableModel::idolTableRow() const
{
    // The persistent index follows the roster's insertions and removals by itself; its model row 4
    // is table row 5.
    return m_kind == Kind::JobsOfIdol && m_subjectIdol.isValid() ? m_subjectIdol.row() + 1 : 0;
}

QString FitTableModel::subjectName() const
{
    if (!hasSubject())
        return QString();
    if (m_kind == Kind::JobsOfIdol)
        return ShownText::ofField(m_idolTable, idolTableRow(), IdolColumn::Name);
    return ShownText::ofField(m_jobs, m_subjectJob, JobColumn::Job);
}

qsizetype FitTableModel::tableRow(int row) const
{
    if (row < 0 || row >= int(m_listed.size()))
        return 0;
    return m_listed.at(row);
}

void FitTableModel::rebuild()
{
    beginResetModel();
    // With no subject the list stays empty, but the reset is still sent, so a view drops its old
    // rows.
    m_listed.clear();
    m_category.clear();
    m_separator = userDecimalSeparator();
    if (m_kind == Kind::JobsOfIdol && m_subjectIdol.isValid()) {
        const qsizetype n = idolTableRow();
        m_category = m_idolTable.field(n, IdolColumn::Category);
        m_subjectIdolNumbers = statNumbers(m_idolTable, n, m_separator);
        m_listed = m_jobsOfCategory.rowsOf(m_jobs, m_category);
    } else if (m_kind == Kind::IdolsOfJob && m_subjectJob != 0) {
        m_category = m_jobs.field(m_subjectJob, JobColumn::Category);
        // The job list's title is compared as the result labels compare it:
        // with the first row of that title.
        const qsizetype first = findIndex(m_jobs, m_jobs.field(m_subjectJob, JobColumn::Job));
        m_subjectJobStats = m_jobs.stats(first);
        m_subjectJobNumbers = statNumbers(m_jobs, first, m_separator);
        m_listed = m_idolsOfCategory.rowsOf(m_idolTable, m_category);
    }
    // Cleared before the resize, which alone would keep the old comparisons of the first rows.
    m_summaries.clear();
    m_summaries.resize(size_t(m_listed.size()));
    m_firstRows.assign(size_t(m_listed.size()), 0);
    m_titlesLookedUp = false;
    endResetModel();
}

bool FitTableModel::listsIdol(qsizetype n) const
{
    // m_category dates from the last rebuild(), which is how rowChanged() can tell that the
    // subject idol has moved to another category.
    return m_idolTable.fieldIs(n, IdolColumn::Category, m_category);
}

void FitTableModel::rowsAdded(int first, int last)
{
    // New roster rows do not alter a list of jobs, and the subject's persistent index moves on its
    // own.
    if (m_kind == Kind::JobsOfIdol || m_subjectJob == 0)
        return;
    const qsizetype added = last - first + 1;
    for (qsizetype &n : m_listed) {
        // Inserting model rows 2 to 3 turns table row 3 into 5 and leaves 2 alone. This comes
        // before the new rows 3 and 4 are tested, so that insertListed() finds their numbers free.
        if (n > first)
            n += added;
    }
    for (qsizetype n = first + 1; n <= last + 1; ++n) {
        if (listsIdol(n))
            insertListed(n);
    }
}

void FitTableModel::insertListed(qsizetype n)
{
    // Keeps the list ascending, as this search and the one in rowChanged() need: in 2, 5, 9 the
    // row 6 goes to position 2, before the 9.
    const int i = int(std::lower_bound(m_listed.begin(), m_listed.end(), n) - m_listed.begin());
    beginInsertRows(QModelIndex(), i, i);
    m_listed.insert(i, n);
    m_summaries.insert(m_summaries.begin() + i, nullptr);
    m_firstRows.insert(m_firstRows.begin() + i, 0);
    endInsertRows();
}

void FitTableModel::rowsGone(int first, int last)
{
    if (m_kind == Kind::JobsOfIdol) {
        // The idol's own row went: there is no idol to list jobs for.
        if (!m_subjectIdol.isValid() && !m_listed.isEmpty())
            rebuild();
        return;
    }
    if (m_subjectJob == 0)
        return;
    const qsizetype removed = last - first + 1;
    // Runs from the end, so a removal does not shift the positions still to be visited. The
    // numbers are still the old ones here: removing model rows 2 to 3 drops table rows 3 and 4,
    // and only afterwards does 5 become 3.
    for (int i = int(m_listed.size()) - 1; i >= 0; --i) {
        if (m_listed[i] > first && m_listed[i] <= last + 1)
            removeListed(i);
    }
    for (qsizetype &n : m_listed) {
        if (n > last + 1)
            n -= removed;
    }
}

void FitTableModel::removeListed(int i)
{
    // The three lists change between the begin and end calls, so a view that reads on the end
    // signal finds them in step.
    beginRemoveRows(QModelIndex(), i, i);
    m_listed.remove(i);
    m_summaries.erase(m_summaries.begin() + i);
    m_firstRows.erase(m_firstRows.begin() + i);
    endRemoveRows();
}

void FitTableModel::rowChanged(int first, int last)
{
    if (m_kind == Kind::JobsOfIdol) {
        const qsizetype n = idolTableRow();
        // first and last count from 0 and n from 1: table row 5 is model row 4, touched when first
        // is at most 4 and last at least 4.
        if (n == 0 || n <= first || n > last + 1)
            return;
        // Another category lists other jobs; the same one the same jobs,
        // compared with the idol's stats as they are now.
        if (!listsIdol(n)) {
            rebuild();
            return;
        }
        m_subjectIdolNumbers = statNumbers(m_idolTable, n, m_separator);
        // Dropped rather than worked out anew, so only rows asked for again cost anything.
        // m_firstRows stays valid, since the jobs are the same.
        for (std::unique_ptr<FitSummary> &summary : m_summaries)
            summary.reset();
        // The jobs' names stay as they were.
        emit rowsAboutToBeComparedAnew();
        if (!m_listed.isEmpty())
            emit dataChanged(index(0, int(Column::Verdict)), index(int(m_listed.size()) - 1, columnTotal - 1));
        // Sent even when no row is listed, so a listener that prepared at the first signal also
        // gets the second.
        emit rowsComparedAnew();
        return;
    }
    if (m_subjectJob == 0)
        return;
    for (qsizetype n = first + 1; n <= last + 1; ++n) {
        // Searched for again on each turn, because an insertion or removal on the turn before
        // shifts the positions.
        const int i = int(std::lower_bound(m_listed.begin(), m_listed.end(), n) - m_listed.begin());
        const bool listed = i < m_listed.size() && m_listed[i] == n;
        const bool lists = listsIdol(n);
        if (listed && !lists) {
            removeListed(i);
        } else if (!listed && lists) {
            insertListed(n);
        } else if (listed) {
            // Emptied before the signal, or a view reading at once would get the old comparison.
            m_summaries[size_t(i)].reset();
            emit dataChanged(index(i, 0), index(i, columnTotal - 1));
        }
    }
}

qsizetype FitTableModel::firstJobRow(int i) const
{
    // A reference into the cache, so the search result is kept. With titles A, B, A in rows 1 to
    // 3, the job in row 3 is compared by row 1's stats.
    qsizetype &first = m_firstRows[size_t(i)];
    if (first == 0)
        first = findIndex(m_jobs, m_jobs.field(m_listed.at(i), JobColumn::Job));
    return first;
}

StatTexts FitTableModel::jobStats(int i) const
{
    return m_kind == Kind::JobsOfIdol ? m_jobs.stats(firstJobRow(i)) : m_subjectJobStats;
}

FitSummary FitTableModel::computeSummary(int i) const
{
    return summarizeFit(gapsOf(i), jobStats(i));
}

StatGaps FitTableModel::gapsOf(int i) const
{
    if (const std::unique_ptr<FitSummary> &kept = m_summaries[size_t(i)])
        return kept->gaps;
    // The idol's numbers go first and the job's second for both kinds, so that a shortfall means
    // the same in either table.
    if (m_kind == Kind::JobsOfIdol)
        return compareStatGaps(m_subjectIdolNumbers, statNumbers(m_jobs, firstJobRow(i), m_separator));
    return compareStatGaps(statNumbers(m_idolTable, m_listed.at(i), m_separator), m_subjectJobNumbers);
}

const FitSummary &FitTableModel::summary(int i) const
{
    // The reference returned holds until this row's entry is reset or removed; other rows coming
    // or going move the pointer, not the summary.
    std::unique_ptr<FitSummary> &kept = m_summaries[size_t(i)];
    if (!kept)
        kept = std::make_unique<FitSummary>(computeSummary(i));
    return *kept;
}

void FitTableModel::lookUpTitles() const
{
    // Holds until the next rebuild(): a list of jobs gains and loses no rows in between, as
    // insertListed() and removeListed() are called only for IdolsOfJob.
    m_titlesLookedUp = true;
    QHash<QString, qsizetype> firsts;
    // Runs backwards because insert() replaces: a title in rows 3 and 7 is stored as 7 first and
    // then overwritten with 3, its first row.
    for (qsizetype n = m_jobs.count(); n >= 1; --n)
        firsts.insert(m_jobs.field(n, JobColumn::Job), n);
    for (qsizetype i = 0; i < m_listed.size(); ++i) {
        if (m_firstRows[size_t(i)] == 0)
            m_firstRows[size_t(i)] = firsts.value(m_jobs.field(m_listed.at(i), JobColumn::Job));
    }
}

SortKey FitTableModel::sortKey(const SortKeyMaker &maker, int row, int column) const
{
    if (column == int(Column::Name)) {
        // Names return before any comparison is worked out, and sort by the field itself rather
        // than its shown form.
        const qsizetype n = m_listed.at(row);
        return maker.text(m_kind == Kind::JobsOfIdol ? m_jobs.field(n, JobColumn::Job)
                                                     : m_idolTable.field(n, IdolColumn::Name));
    }
    // A sort asks for every row's key in turn: many jobs have their titles
    // looked up at once, not each searched for.
    if (m_kind == Kind::JobsOfIdol && !m_titlesLookedUp && m_listed.size() > titleSearchLimit)
        lookUpTitles();
    // A row not shown is compared for the sort alone, without its texts,
    // and not kept.
    const StatGaps gaps = gapsOf(row);
    if (column == int(Column::Verdict) || column == int(Column::Total)) {
        // A row with a number sorts by it: its text is made only where
        // there is none.
        const FitCount count = countFit(gaps);
        // This test must come before shortTotal is dereferenced below.
        if (!count.comparable())
            return maker.text(column == int(Column::Total) ? fitTotalText(count) : fitVerdict(count));
        return maker.number(column == int(Column::Total) ? *count.shortTotal : double(count.shortCount));
    }
    // A stat by how far short it is, a met one as none short.
    const StatGap &gap = gaps[size_t(statOf(column))];
    if (gap.kind == StatGap::Kind::Unknown)
        return maker.text(QStringLiteral("?"));
    // A shortBy of 12 gives the key -12, a smaller number than the 0 of a stat that is not short.
    return maker.number(gap.kind == StatGap::Kind::Short ? -gap.shortBy : 0.0);
}

int FitTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_listed.size());
}

int FitTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

QVariant FitTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_listed.size()))
        return {};
    const int i = index.row();
    const int column = index.column();
    if (column == int(Column::Name)) {
        // Handled ahead of summary(), so drawing a name costs no comparison. The edit role gives
        // the raw field, the others its shown form.
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::EditRole)
            return {};
        const qsizetype n = m_listed.at(i);
        if (role == Qt::EditRole)
            return m_kind == Kind::JobsOfIdol ? m_jobs.field(n, JobColumn::Job) : m_idolTable.field(n, IdolColumn::Name);
        return m_kind == Kind::JobsOfIdol ? ShownText::ofField(m_jobs, n, JobColumn::Job) : ShownText::ofField(m_idolTable, n, IdolColumn::Name);
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    // Other roles leave before summary() too; a view asks for many of them per cell, and none
    // needs the comparison.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::EditRole
        && role != Qt::ForegroundRole)
        return {};
    const FitSummary &fit = summary(i);
    // Without a colour of its own the cell keeps the palette's, as ResultDelegate changes nothing
    // for an invalid value.
    if (column == int(Column::Verdict))
        return role == Qt::ForegroundRole ? QVariant() : QVariant(fitVerdict(fit.count));
    if (column == int(Column::Total)) {
        if (role == Qt::ForegroundRole)
            return {};
        // A spoken cell carries its column's name, since a listener hears no header with it.
        if (role == Qt::AccessibleTextRole)
            return QStringLiteral("부족 합계 ")
                + (fit.count.comparable() ? fitTotalText(fit.count) : QStringLiteral("비교할 수 없음"));
        return fitTotalText(fit.count);
    }
    const int k = statOf(column);
    const StatResult &result = fit.results[size_t(k)];
    if (role == Qt::ForegroundRole)
        return QColor(result.colour.red, result.colour.green, result.colour.blue);
    if (role == Qt::AccessibleTextRole)
        return statNames()[size_t(k)] + u' ' + spokenResult(result);
    return ShownText::of(result.text);
}

QVariant FitTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnTotal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == int(Column::Name))
        return m_kind == Kind::JobsOfIdol ? QStringLiteral("직업명") : QStringLiteral("아이돌명");
    if (section == int(Column::Verdict))
        return QStringLiteral("결과");
    if (section == int(Column::Total))
        return QStringLiteral("부족 합계");
    return statNames()[size_t(statOf(section))];
}

QString FitTableModel::rowSaid(int row) const
{
    // row is this model's own row, in file order; a sorted view must map its row back first, as
    // FitTableView does with fitRow(). Reading the cells works out the row's comparison if it is
    // not kept yet.
    QStringList cells;
    for (int column = 0; column < columnTotal; ++column)
        cells << data(index(row, column), Qt::AccessibleTextRole).toString();
    return cells.join(QStringLiteral(", "));
}
