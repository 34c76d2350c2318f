#include "rowranking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

// The bits of a number that compare, as unsigned, as the numbers do; both
// zeros alike, as < has them.
std::uint64_t orderedBits(double number)
{
    if (number == 0)
        number = 0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    return bits >> 63 ? ~bits : bits | (std::uint64_t(1) << 63);
}

double numberOf(std::uint64_t bits)
{
    bits = bits >> 63 ? bits & ~(std::uint64_t(1) << 63) : ~bits;
    double number = 0;
    std::memcpy(&number, &bits, sizeof number);
    return number;
}

// Sorts numbers by their first, rows of equal numbers in the order given,
// as std::stable_sort does: a byte at a time from the lowest, which for a
// column of many rows costs a fraction of the comparisons. A byte that all
// rows share is passed over; where a number is none (NaN), which < orders
// with no other, std::stable_sort itself.
void sortNumbers(std::vector<std::pair<double, int>> &numbers)
{
    constexpr size_t Bytes = sizeof(std::uint64_t);
    constexpr size_t Buckets = 256;
    const bool none = std::any_of(numbers.begin(), numbers.end(),
                                  [](const std::pair<double, int> &n) { return std::isnan(n.first); });
    if (none || numbers.size() < 2) {
        std::stable_sort(numbers.begin(), numbers.end(),
                         [](const std::pair<double, int> &a, const std::pair<double, int> &b) { return a.first < b.first; });
        return;
    }
    struct Entry
    {
        std::uint64_t bits;
        int row;
    };
    std::vector<Entry> from(numbers.size());
    std::vector<Entry> to(numbers.size());
    std::vector<std::array<size_t, Buckets>> counts(Bytes);
    for (std::array<size_t, Buckets> &count : counts)
        count.fill(0);
    for (size_t i = 0; i < numbers.size(); ++i) {
        from[i] = {orderedBits(numbers[i].first), numbers[i].second};
        for (size_t byte = 0; byte < Bytes; ++byte)
            ++counts[byte][(from[i].bits >> (8 * byte)) & 0xff];
    }
    for (size_t byte = 0; byte < Bytes; ++byte) {
        std::array<size_t, Buckets> &count = counts[byte];
        if (count[(from[0].bits >> (8 * byte)) & 0xff] == from.size())
            continue;
        size_t at = 0;
        for (size_t &bucket : count)
            at += std::exchange(bucket, at);
        for (const Entry &entry : from)
            to[count[(entry.bits >> (8 * byte)) & 0xff]++] = entry;
        from.swap(to);
    }
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = {numberOf(from[i].bits), from[i].row};
}

} // namespace

RowRanking::RowRanking(const std::vector<SortKey> &keys)
{
    // The numbers beside their rows, so that the sort reads them in place
    // and not through the keys; the texts' keys side by side, so that the
    // sort reads no more memory than the keys it compares (a copy of a key
    // is a shared reference).
    std::vector<std::pair<double, int>> numbers;
    std::vector<SortKey::Text> texts;
    std::vector<int> textRows;
    for (int row = 0; row < int(keys.size()); ++row) {
        const SortKey &key = keys[size_t(row)];
        if (key.isNumber()) {
            numbers.emplace_back(key.number(), row);
        } else {
            texts.push_back(*key.text());
            textRows.push_back(row);
        }
    }
    // Each kind sorted on its own, so that a comparison asks no kind.
    sortNumbers(numbers);
    std::vector<int> textOrder(texts.size(), 0);
    std::iota(textOrder.begin(), textOrder.end(), 0);
    std::stable_sort(textOrder.begin(), textOrder.end(), [&texts](int a, int b) {
        return SortKey::compareTexts(texts[size_t(a)], texts[size_t(b)]) < 0;
    });
    m_texts = int(numbers.size());
    m_ascending.reserve(keys.size());
    m_runStarts.assign(keys.size(), false);
    for (size_t i = 0; i < numbers.size(); ++i) {
        m_ascending.push_back(numbers[i].second);
        m_runStarts[i] = i == 0 || numbers[i - 1].first < numbers[i].first || numbers[i].first < numbers[i - 1].first;
    }
    for (size_t i = 0; i < textOrder.size(); ++i) {
        m_ascending.push_back(textRows[size_t(textOrder[i])]);
        m_runStarts[size_t(m_texts) + i] = i == 0
            || SortKey::compareTexts(texts[size_t(textOrder[i - 1])], texts[size_t(textOrder[i])]) != 0;
    }
}

RowRanking::RowRanking(ColumnKeys &keys)
{
    // The number rows sorted where they are, and become the ranking's
    // first part; the texts by their keys' index, which goes in the table's
    // order as the rows do, so that equal keys keep it.
    std::vector<int> &numberRows = keys.numberRows;
    const std::vector<double> &numbers = keys.numbers;
    std::stable_sort(numberRows.begin(), numberRows.end(),
                     [&numbers](int a, int b) { return numbers[size_t(a)] < numbers[size_t(b)]; });
    const size_t numberCount = numberRows.size();
    const size_t textCount = keys.textRows.size();
    m_runStarts.assign(numberCount + textCount, false);
    for (size_t i = 0; i < numberCount; ++i)
        m_runStarts[i] = i == 0 || numbers[size_t(numberRows[i - 1])] < numbers[size_t(numberRows[i])];
    keys.numbers = {};
    std::vector<int> order(textCount, 0);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys.texts.compare(a, b) < 0; });
    for (size_t i = 0; i < textCount; ++i)
        m_runStarts[numberCount + i] = i == 0 || keys.texts.compare(order[i - 1], order[i]) != 0;
    for (int &text : order)
        text = keys.textRows[size_t(text)];
    keys.textRows = {};
    m_texts = int(numberCount);
    if (numberCount == 0) {
        m_ascending = std::move(order);
    } else {
        m_ascending = std::move(numberRows);
        m_ascending.insert(m_ascending.end(), order.begin(), order.end());
    }
    numberRows = {};
}

std::vector<int> RowRanking::rows(Qt::SortOrder order) const
{
    if (order == Qt::AscendingOrder)
        return m_ascending;
    // The runs of each kind from the last to the first, each run's rows
    // still in the table's order.
    std::vector<int> rows;
    rows.reserve(m_ascending.size());
    const auto appendRuns = [&](int kindBegin, int kindEnd) {
        int runEnd = kindEnd;
        for (int i = kindEnd - 1; i >= kindBegin; --i) {
            if (m_runStarts[size_t(i)]) {
                rows.insert(rows.end(), m_ascending.begin() + i, m_ascending.begin() + runEnd);
                runEnd = i;
            }
        }
    };
    appendRuns(0, m_texts);
    appendRuns(m_texts, int(m_ascending.size()));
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

bool RowRanking::beginsRun(int i, const KeyAt &keyAt) const
{
    return i == 0 || i == m_texts
        || SortKey::compare(keyAt(m_ascending[size_t(i - 1)]), keyAt(m_ascending[size_t(i)])) != 0;
}

void RowRanking::place(int row, const KeyAt &keyAt)
{
    const SortKey key = keyAt(row);
    const auto kindBegin = m_ascending.begin() + (key.isNumber() ? 0 : m_texts);
    const auto kindEnd = key.isNumber() ? m_ascending.begin() + m_texts : m_ascending.end();
    const auto at = std::partition_point(kindBegin, kindEnd, [&](int other) {
        return before(keyAt(other), other, key, row, Qt::AscendingOrder);
    });
    const int i = int(at - m_ascending.begin());
    m_ascending.insert(at, row);
    m_runStarts.insert(m_runStarts.begin() + i, false);
    if (key.isNumber())
        ++m_texts;
    m_runStarts[size_t(i)] = beginsRun(i, keyAt);
    if (i + 1 < int(m_ascending.size()))
        m_runStarts[size_t(i) + 1] = beginsRun(i + 1, keyAt);
}

void RowRanking::takeOut(int first, int last, int shift, const KeyAt &keyAt)
{
    // The places whose row before them went: whether they begin a run is
    // asked again once the rows are numbered as the table now is.
    std::vector<int> ask;
    size_t kept = 0;
    bool afterTaken = false;
    const int texts = m_texts;
    for (size_t i = 0; i < m_ascending.size(); ++i) {
        const int row = m_ascending[i];
        if (int(i) == texts)
            afterTaken = false;
        if (row >= first && row <= last) {
            if (int(i) < texts)
                --m_texts;
            afterTaken = true;
            continue;
        }
        if (afterTaken)
            ask.push_back(int(kept));
        afterTaken = false;
        m_ascending[kept] = row > last ? row - shift : row;
        m_runStarts[kept] = m_runStarts[i];
        ++kept;
    }
    m_ascending.resize(kept);
    m_runStarts.resize(kept);
    for (const int i : ask)
        m_runStarts[size_t(i)] = beginsRun(i, keyAt);
}

void RowRanking::rowsInserted(int first, int count, const KeyAt &keyAt)
{
    for (int &row : m_ascending) {
        if (row >= first)
            row += count;
    }
    for (int row = first; row < first + count; ++row)
        place(row, keyAt);
}

void RowRanking::rowsRemoved(int first, int last, const KeyAt &keyAt)
{
    takeOut(first, last, last - first + 1, keyAt);
}

void RowRanking::rowsChanged(int first, int last, const KeyAt &keyAt)
{
    takeOut(first, last, 0, keyAt);
    for (int row = first; row <= last; ++row)
        place(row, keyAt);
}
