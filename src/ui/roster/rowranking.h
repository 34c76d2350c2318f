#ifndef ROWRANKING_H
#define ROWRANKING_H

#include "sortkey.h"

#include <Qt>

#include <functional>
#include <vector>

// A column's rows ranked once by their keys, for both directions of a sort:
// numbers before texts either way, each kind in its own order, and rows of
// equal keys in the table's own order. Any table's column: the keys are all
// it knows of it, and it keeps none of them, only the rows' order and where
// each run of equal keys begins (4 bytes and a bit a row).
class RowRanking
{
public:
    // The key of a row as the table is now, asked for the few rows that a
    // change puts beside another.
    using KeyAt = std::function<SortKey(int row)>;

    // A column's keys as a thread makes them for one ranking, in little
    // memory: the rows whose key is a number, in the table's order, and the
    // numbers by row (a text's row holds none); the rows whose key is a
    // text, in the table's order, and their keys.
    struct ColumnKeys
    {
        std::vector<int> numberRows;
        std::vector<double> numbers;
        std::vector<int> textRows;
        TextKeyPool texts;
    };

    RowRanking() = default;
    // keys[row] for each row, from 0.
    explicit RowRanking(const std::vector<SortKey> &keys);
    // Ranks in keys' own lists, and leaves them empty.
    explicit RowRanking(ColumnKeys &keys);

    int size() const { return int(m_ascending.size()); }

    // The rows, from 0, in the list's order.
    std::vector<int> rows(Qt::SortOrder order) const;

    // Whether row a, whose key is ka, goes before row b in that order: the
    // same order rows() gives, for a row that arrives or changes.
    static bool before(const SortKey &ka, int a, const SortKey &kb, int b, Qt::SortOrder order);

    // The ranking kept whole as the table changes, by a binary search for
    // each row that arrives or changes: rows first to first + count - 1
    // arrived (keyAt already answers for them and the rows after them);
    // rows first to last went (keyAt answers for the table without them);
    // rows first to last changed their keys.
    void rowsInserted(int first, int count, const KeyAt &keyAt);
    void rowsRemoved(int first, int last, const KeyAt &keyAt);
    void rowsChanged(int first, int last, const KeyAt &keyAt);

private:
    // Takes rows first to last out, and moves the rows after them up by
    // shift.
    void takeOut(int first, int last, int shift, const KeyAt &keyAt);
    void place(int row, const KeyAt &keyAt);
    // Whether the key at place i of m_ascending begins a run of equal keys.
    bool beginsRun(int i, const KeyAt &keyAt) const;

    std::vector<int> m_ascending;
    // Where the texts begin in m_ascending, and which places begin a run of
    // equal keys.
    int m_texts = 0;
    std::vector<bool> m_runStarts;
};

#endif // ROWRANKING_H
