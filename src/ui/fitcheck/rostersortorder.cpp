/*
 * Turns each field into a value that is cheap to compare, then sorts row numbers by those values,
 * leaving the values where they are. valueOf() makes the values, and sorted() orders them through
 * before(), which settles direction and ties on top of ascending().
 */
#include "rostersortorder.h"

#include "jobfit.h"

#include <QLocale>

#include <algorithm>
#include <cstddef>

namespace {

// Qt 6.4 on Windows writes a sort key into a buffer twice the size it fills
// and compares the whole buffer, so that two keys of one text may differ:
// there the texts themselves are compared.
#if defined(Q_OS_WIN)
constexpr bool sortKeysHold = false;
#elif defined(Q_OS_LINUX)
constexpr bool sortKeysHold = true;
#else
#error "No system files for this system: see the README, Another system"
#endif

} // namespace

RosterSortOrder::RosterSortOrder() : m_collator(QLocale(QLocale::Korean)) {}

RosterSortOrder::Value RosterSortOrder::valueOf(const QString &text, bool numeric) const
{
    return valueOf(numeric ? statValue(text) : std::nullopt, text);
}

RosterSortOrder::Value RosterSortOrder::valueOf(std::optional<double> number, const QString &text) const
{
    // One of number, text and plain is filled, and ascending() relies on it: it dereferences text
    // unchecked, so a Value not made here must not reach it.
    Value value;
    value.number = number;
    if (!value.number && sortKeysHold)
        value.text = m_collator.sortKey(text);
    else if (!value.number)
        value.plain = text;
    value.known = true;
    return value;
}

bool RosterSortOrder::ascending(const Value &a, const Value &b) const
{
    if (a.number && b.number)
        return *a.number < *b.number;
    if (a.number.has_value() != b.number.has_value())
        return a.number.has_value();
    if (!sortKeysHold)
        return m_collator.compare(a.plain, b.plain) < 0;
    return a.text->compare(*b.text) < 0;
}

bool RosterSortOrder::before(const Value &a, int aIndex, const Value &b, int bIndex, Qt::SortOrder order) const
{
    // Tested before the direction is looked at, so that descending order does not bring the texts
    // to the front.
    if (a.number.has_value() != b.number.has_value())
        return a.number.has_value();
    if (order == Qt::AscendingOrder ? ascending(a, b) : ascending(b, a))
        return true;
    if (order == Qt::AscendingOrder ? ascending(b, a) : ascending(a, b))
        return false;
    return aIndex < bIndex;
}

std::vector<int> RosterSortOrder::sorted(const std::vector<Value> &values, Qt::SortOrder order) const
{
    std::vector<int> rows(values.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    // std::sort() is not stable; the row numbers break ties in before(). For a text, 88, 100 and
    // 88, descending gives 2, 1, 3, 0 and ascending 1, 3, 2, 0.
    std::sort(rows.begin(), rows.end(), [&](int left, int right) {
        return before(values[size_t(left)], left, values[size_t(right)], right, order);
    });
    return rows;
}
