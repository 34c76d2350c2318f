#ifndef ROSTERSORTORDER_H
#define ROSTERSORTORDER_H

#include <QCollator>
#include <QString>

#include <optional>
#include <vector>

// The order the roster sorts by, for every list that sorts as the roster
// does: texts by Korean collation, numbers as numbers, every text that is no
// number after all numbers, in either direction, and rows of equal value in
// the file's order.
class RosterSortOrder
{
public:
    // A row's value in the column sorted by, worked out once.
    struct Value
    {
        bool known = false;
        std::optional<double> number;
        std::optional<QCollatorSortKey> text;
        // The text itself, where sort keys cannot be trusted.
        QString plain;
    };

    RosterSortOrder();

    // A field's value: its number when numeric and the text is a stat the
    // job fit check reads as one, else the text.
    Value valueOf(const QString &text, bool numeric) const;
    // A number's value, or the text's where there is no number.
    Value valueOf(std::optional<double> number, const QString &text) const;

    // Numbers before texts, each in their own order.
    bool ascending(const Value &a, const Value &b) const;

    // Whether the row of value a, at a in the file's order, comes before the
    // row of value b, at b, when sorted in order.
    bool before(const Value &a, int aIndex, const Value &b, int bIndex, Qt::SortOrder order) const;

    // The rows 0 to values.size() - 1 in order of their values, the numbers
    // first in either direction, and equal values in the file's order.
    std::vector<int> sorted(const std::vector<Value> &values, Qt::SortOrder order) const;

private:
    QCollator m_collator;
};

#endif // ROSTERSORTORDER_H
