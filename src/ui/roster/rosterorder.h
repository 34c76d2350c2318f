#ifndef ROSTERORDER_H
#define ROSTERORDER_H

#include "idolrecord.h"
#include "rowranking.h"
#include "sortkey.h"
#include "tableorder.h"

#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class IdolTableModel;
class QThread;

// The roster in the order of one column, for the list alone: the table and
// its file keep their own order. Names and categories go by Korean
// collation; stats as numbers, read as the job fit check reads them, with
// every text that is no number after all numbers, in either direction.
// Rows of equal value keep the file's order. Column -1 is the file's order.
//
// Every column's rows are ranked once on a thread of their own from a copy
// of the roster as read, a column at a time, each column's keys made for
// its ranking and dropped after it, so that the first sort by any column
// neither makes keys nor sorts on the window's thread and the keys of one
// column at most are held at once; a sort asked for before the rankings
// are made waits for them.
class RosterOrder : public TableOrder
{
    Q_OBJECT
    Q_DISABLE_COPY(RosterOrder)

public:
    explicit RosterOrder(IdolTableModel *model, QObject *parent = nullptr);
    ~RosterOrder() override;

    // Begins ranking every column for the roster as it is now.
    void beginKeys();
    // Whether every column is ranked.
    bool keysReady() const;

signals:
    void keysMade();

protected:
    void keysWanted(int column) override;

private:
    void takeKeys();

    IdolTableModel *m_model;
    SortKeyMaker m_maker;
    std::unique_ptr<QThread> m_making;
    // Written by the thread, read once it has ended: the rankings and the
    // revision of the roster they were made from, 0 until they are whole.
    std::array<std::optional<RowRanking>, recordFieldCount> m_madeRankings;
    quint64 m_madeRevision = 0;
};

#endif // ROSTERORDER_H
