#ifndef RECORDCOLUMNS_H
#define RECORDCOLUMNS_H

#include <QString>

#include <array>

// The shape both record types and both record files share: seven fields a
// record, numbered 1 to 7, the last five of them the stats, vocal to language.
// Every array, loop, caption and control that follows the fields or the stats
// is sized from these.
inline constexpr int recordFieldCount = 7;
inline constexpr int statCount = 5;
inline constexpr int firstStatColumn = recordFieldCount - statCount + 1;

// The roster's columns, in the order of idol.ini's fields, each numbered as
// its field is in a line.
enum class IdolColumn { Name = 1, Category, Vocal, Acting, Speech, Dance, Language };

// The job table's columns, in the order of stat.ini's fields.
enum class JobColumn { Category = 1, Job, Vocal, Acting, Speech, Dance, Language };

static_assert(int(IdolColumn::Vocal) == firstStatColumn && int(IdolColumn::Language) == recordFieldCount);
static_assert(int(JobColumn::Vocal) == firstStatColumn && int(JobColumn::Language) == recordFieldCount);

// A column's place among its row's fields, from 0: its index in an array of
// the row's fields, and its section in a view of the table.
template <typename Column>
constexpr int columnIndex(Column column)
{
    return int(column) - 1;
}

// The column at a place from 0, for a loop over every field of a row or a
// view's section; 0 <= index < recordFieldCount.
template <typename Column>
constexpr Column columnAt(int index)
{
    return Column(index + 1);
}

// The column of stat s, vocal to language; 0 <= s < statCount.
template <typename Column>
constexpr Column statColumn(int s)
{
    return Column(firstStatColumn + s);
}

// Whether a column is one of the five stats.
template <typename Column>
constexpr bool isStatColumn(Column column)
{
    return int(column) >= firstStatColumn;
}

// The stats of a record, vocal to language.
using StatTexts = std::array<QString, statCount>;

// Column access shared by both record types. A record lists its fields in
// file order in `Record::columnOrder`.
template <typename Record, typename ColumnType>
struct RecordColumns
{
    using Column = ColumnType;

    QString &column(Column c) { return self().*Record::columnOrder[size_t(columnIndex(c))]; }
    const QString &column(Column c) const { return self().*Record::columnOrder[size_t(columnIndex(c))]; }

    QString &stat(int s) { return column(statColumn<Column>(s)); }
    const QString &stat(int s) const { return column(statColumn<Column>(s)); }

    friend bool operator==(const Record &a, const Record &b)
    {
        for (int i = 0; i < recordFieldCount; ++i) {
            if (a.column(columnAt<Column>(i)) != b.column(columnAt<Column>(i)))
                return false;
        }
        return true;
    }
    friend bool operator!=(const Record &a, const Record &b) { return !(a == b); }

private:
    Record &self() { return static_cast<Record &>(*this); }
    const Record &self() const { return static_cast<const Record &>(*this); }
};

#endif // RECORDCOLUMNS_H
