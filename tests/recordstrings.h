#ifndef RECORDSTRINGS_H
#define RECORDSTRINGS_H

#include "idolrecord.h"
#include "recordtable.h"
#include "statrecord.h"

#include <QString>
#include <QStringList>
#include <QTest>

// How a failed QCOMPARE of records or tables prints them: one line a row,
// numbered as the program numbers rows, the fields as the file holds them,
// so that the rows that differ can be read off the two lists.

namespace RecordStrings {

template <typename Record>
QString fields(const Record &record)
{
    QStringList texts;
    for (int column = 1; column <= recordFieldCount; ++column)
        texts.append(record.column(typename Record::Column(column)));
    return texts.join(u',');
}

template <typename Table>
char *tableString(const Table &table)
{
    QString text = QStringLiteral("%1 rows").arg(table.count());
    for (qsizetype n = 1; n <= table.count(); ++n)
        text += QStringLiteral("\n    %1: %2").arg(n).arg(fields(table.row(n)));
    return QTest::toString(text);
}

} // namespace RecordStrings

inline char *toString(const IdolRecord &record)
{
    return QTest::toString(RecordStrings::fields(record));
}

inline char *toString(const StatRecord &record)
{
    return QTest::toString(RecordStrings::fields(record));
}

inline char *toString(const IdolTable &table)
{
    return RecordStrings::tableString(table);
}

inline char *toString(const StatTable &table)
{
    return RecordStrings::tableString(table);
}

#endif // RECORDSTRINGS_H
