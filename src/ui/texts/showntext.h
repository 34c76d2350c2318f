#ifndef SHOWNTEXT_H
#define SHOWNTEXT_H

#include <QString>

// A record's field as the window shows it wherever it shows one: the
// roster's and the job list's cells, the labels, an edit box that holds a
// field too long to edit, and what a screen reader hears of a roster change.
// It is whole up to maxLength characters, else cut there and ended with "…":
// cutting the text itself keeps a huge field from being measured or drawn
// whole.
namespace ShownText {

inline constexpr qsizetype maxLength = 1000;

QString of(const QString &field);

// Field column of row n as shown; only as much of it as is shown, and one
// unit more to tell whether it goes on, is decoded.
template <typename Table>
QString ofField(const Table &table, qsizetype n, typename Table::Column column)
{
    return of(table.fieldStart(n, column, maxLength + 1));
}

} // namespace ShownText

#endif // SHOWNTEXT_H
