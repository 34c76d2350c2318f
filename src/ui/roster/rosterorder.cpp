#include "rosterorder.h"

#include "idoltablemodel.h"
#include "jobfit.h"
#include "recordtable.h"

#include <QChar>
#include <QString>
#include <QThread>

#include <cstddef>
#include <optional>
#include <utility>

namespace {

// The key of a field, as the roster keeps it whole; a stat read with the
// user's decimal separator, as the job fit check reads it.
SortKey fieldKey(const SortKeyMaker &maker, QChar separator, IdolColumn column, const QString &text)
{
    if (isStatColumn(column)) {
        if (const std::optional<double> number = statValue(text, separator))
            return maker.number(*number);
    }
    return maker.text(text);
}

} // namespace

RosterOrder::RosterOrder(IdolTableModel *model, QObject *parent)
    : TableOrder(
          model,
          [model, this](int row, int column) {
              const IdolColumn field = columnAt<IdolColumn>(column);
              return fieldKey(m_maker, userDecimalSeparator(), field, model->table().field(row + 1, field));
          },
          parent),
      m_model(model)
{
}

RosterOrder::~RosterOrder()
{
    if (m_making)
        m_making->wait();
}

bool RosterOrder::keysReady() const
{
    for (int column = 0; column < recordFieldCount; ++column) {
        if (!isRanked(column))
            return false;
    }
    return true;
}

void RosterOrder::beginKeys()
{
    if (m_making)
        return;
    m_madeRevision = 0;
    // A copy shares the file's bytes and costs the list of rows.
    m_making.reset(QThread::create([this, roster = m_model->table(), separator = userDecimalSeparator()] {
        // A column at a time, names first: a column's keys lie together in
        // memory, as the sort reads them, and are gone before the next's.
        for (int column = 0; column < recordFieldCount; ++column) {
            const IdolColumn field = columnAt<IdolColumn>(column);
            RowRanking::ColumnKeys keys;
            // Room for every row in its likely kind, so that no list grows
            // by copies as the rows come.
            const size_t rows = size_t(roster.count());
            if (isStatColumn(field)) {
                keys.numberRows.reserve(rows);
                keys.numbers.resize(rows);
            } else {
                keys.textRows.reserve(rows);
                keys.texts.reserve(int(rows));
            }
            for (qsizetype n = 1; n <= roster.count(); ++n) {
                const QString text = roster.field(n, field);
                std::optional<double> number;
                if (isStatColumn(field))
                    number = statValue(text, separator);
                if (number) {
                    keys.numberRows.push_back(int(n - 1));
                    keys.numbers[size_t(n - 1)] = *number;
                } else {
                    keys.textRows.push_back(int(n - 1));
                    keys.texts.append(text);
                }
            }
            m_madeRankings[size_t(column)].emplace(keys);
        }
        m_madeRevision = roster.revision() ? roster.revision() : quint64(-1);
    }));
    connect(m_making.get(), &QThread::finished, this, &RosterOrder::takeKeys);
    m_making->start();
}

void RosterOrder::takeKeys()
{
    if (!m_making)
        return;
    m_making->wait();
    m_making.reset();
    const quint64 made = m_madeRevision;
    const quint64 now = m_model->table().revision() ? m_model->table().revision() : quint64(-1);
    if (made == 0) {
        // No thread could be had: the keys are made here when a sort needs them.
        return;
    }
    if (made != now) {
        // The roster changed meanwhile: made again from it as it is now.
        beginKeys();
        return;
    }
    for (int column = 0; column < recordFieldCount; ++column) {
        if (!isRanked(column))
            setRanking(column, std::move(*m_madeRankings[size_t(column)]));
        m_madeRankings[size_t(column)].reset();
    }
    emit keysMade();
}

void RosterOrder::keysWanted(int)
{
    if (m_making)
        takeKeys();
    // Still made from an older roster: this sort ranks its column here,
    // and the thread the others.
}
