#ifndef RECORDCOLUMNS_H
#define RECORDCOLUMNS_H

#include <QString>

#include <array>

// Column access shared by both record types. A record lists its seven fields
// in file order in `Record::columnOrder`; columns are numbered 1 to 7 and the
// five stats, vocal to language, are columns 3 to 7.
template <typename Record>
struct RecordColumns
{
    static constexpr int ColumnCount = 7;
    static constexpr int StatCount = 5;
    static constexpr int FirstStatColumn = 3;

    QString &column(int n) { return self().*Record::columnOrder[n - 1]; }
    const QString &column(int n) const { return self().*Record::columnOrder[n - 1]; }

    QString &stat(int s) { return column(FirstStatColumn + s); }
    const QString &stat(int s) const { return column(FirstStatColumn + s); }

    friend bool operator==(const Record &a, const Record &b)
    {
        for (int n = 1; n <= ColumnCount; ++n) {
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
