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

// The stats of a record, vocal to language.
using StatTexts = std::array<QString, statCount>;

// Column access shared by both record types. A record lists its fields in
// file order in `Record::columnOrder`.
template <typename Record>
struct RecordColumns
{
    QString &column(int n) { return self().*Record::columnOrder[n - 1]; }
    const QString &column(int n) const { return self().*Record::columnOrder[n - 1]; }

    QString &stat(int s) { return column(firstStatColumn + s); }
    const QString &stat(int s) const { return column(firstStatColumn + s); }

    friend bool operator==(const Record &a, const Record &b)
    {
        for (int n = 1; n <= recordFieldCount; ++n) {
            if (a.column(n) != b.column(n))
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
