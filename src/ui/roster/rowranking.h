#ifndef ROWRANKING_H
#define ROWRANKING_H

#include "sortkey.h"

#include <Qt>

#include <vector>

// A column's rows ranked once by their keys, for both directions of a sort:
// numbers before texts either way, each kind in its own order, and rows of
// equal keys in the table's own order. Any table's column: the keys are all
// it knows of it.
class RowRanking
{
public:
    RowRanking() = default;
    // keys[row] for each row, from 0.
    explicit RowRanking(const std::vector<SortKey> &keys);

    // The rows, from 0, in the list's order, given the keys it was made
    // from; the first descending order finds where the runs of equal keys
    // are, and the orders after it cost a copy.
    std::vector<int> rows(Qt::SortOrder order, const std::vector<SortKey> &keys) const;

    // Whether row a, whose key is ka, goes before row b in that order: the
    // same order rows() gives, for a row that arrives or changes.
    static bool before(const SortKey &ka, int a, const SortKey &kb, int b, Qt::SortOrder order);

private:
    std::vector<int> m_ascending;
    // Where the texts begin in m_ascending, and where each run of equal
    // keys does, once a descending order asked for them.
    int m_texts = 0;
    mutable std::vector<int> m_runs;
    mutable bool m_runsKnown = false;
};

#endif // ROWRANKING_H
