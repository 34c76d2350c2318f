#include "rowranking.h"

#include <algorithm>
#include <cstddef>
#include <utility>

RowRanking::RowRanking(const std::vector<SortKey> &keys)
{
    std::vector<int> numbers;
    // The texts' keys side by side, so that the sort reads no more memory
    // than the keys it compares; a copy of a key is a shared reference.
    std::vector<SortKey::Text> texts;
    std::vector<int> textRows;
    for (int row = 0; row < int(keys.size()); ++row) {
        const SortKey &key = keys[size_t(row)];
        if (key.isNumber()) {
            numbers.push_back(row);
        } else {
            texts.push_back(*key.text());
            textRows.push_back(row);
        }
    }
    // Each kind sorted on its own, so that a comparison asks no kind.
    std::stable_sort(numbers.begin(), numbers.end(), [&keys](int a, int b) {
        return keys[size_t(a)].number() < keys[size_t(b)].number();
    });
    std::vector<int> textOrder(texts.size(), 0);
    for (size_t i = 0; i < textOrder.size(); ++i)
        textOrder[i] = int(i);
    std::stable_sort(textOrder.begin(), textOrder.end(), [&texts](int a, int b) {
        return SortKey::compareTexts(texts[size_t(a)], texts[size_t(b)]) < 0;
    });
    m_texts = int(numbers.size());
    m_ascending = std::move(numbers);
    m_ascending.reserve(keys.size());
    for (const int text : textOrder)
        m_ascending.push_back(textRows[size_t(text)]);
}

std::vector<int> RowRanking::rows(Qt::SortOrder order, const std::vector<SortKey> &keys) const
{
    if (order == Qt::AscendingOrder)
        return m_ascending;
    if (!m_runsKnown) {
        for (int i = 0; i < int(m_ascending.size()); ++i) {
            if (i == 0 || i == m_texts
                || SortKey::compare(keys[size_t(m_ascending[size_t(i - 1)])], keys[size_t(m_ascending[size_t(i)])]) != 0)
                m_runs.push_back(i);
        }
        m_runsKnown = true;
    }
    // The runs of each kind from the last to the first, each run's rows
    // still in the table's order.
    std::vector<int> rows;
    rows.reserve(m_ascending.size());
    const auto firstText = std::lower_bound(m_runs.begin(), m_runs.end(), m_texts);
    const auto appendRuns = [&](std::vector<int>::const_iterator begin, std::vector<int>::const_iterator end,
                                int kindEnd) {
        int runEnd = kindEnd;
        for (auto run = end; run != begin;) {
            --run;
            rows.insert(rows.end(), m_ascending.begin() + *run, m_ascending.begin() + runEnd);
            runEnd = *run;
        }
    };
    appendRuns(m_runs.begin(), firstText, m_texts);
    appendRuns(firstText, m_runs.end(), int(m_ascending.size()));
    return rows;
}

bool RowRanking::before(const SortKey &ka, int a, const SortKey &kb, int b, Qt::SortOrder order)
{
    if (ka.isNumber() != kb.isNumber())
        return ka.isNumber();
    const int c = ka.isNumber() ? SortKey::compareNumbers(ka, kb) : SortKey::compareTexts(ka, kb);
    if (c != 0)
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    return a < b;
}
