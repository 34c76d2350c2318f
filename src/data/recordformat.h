#ifndef RECORDFORMAT_H
#define RECORDFORMAT_H

#include "recordtable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The bytes of a record file: one record per line, seven fields cut at ","
// with no quoting or trimming, in code page 949.
namespace RecordFormat {

// Appends one row per line of at least two fields, in file order. A line
// ends at CR LF, a lone CR or a lone LF; fields after the seventh are dropped
// and missing ones stay empty. The table keeps a share of the bytes, and its
// rows are their lines.
void parse(const QByteArray &bytes, StatTable &table);
void parse(const QByteArray &bytes, IdolTable &table);

// Every row as its seven fields joined by "," and ended by CR LF; a row read
// from a file is written from its bytes, without decoding. Returns
// false, leaving a message that names the row and the character in *problem,
// when a field holds a character the code page cannot store.
bool serialize(const StatTable &table, QByteArray &out, QString *problem);
bool serialize(const IdolTable &table, QByteArray &out, QString *problem);

} // namespace RecordFormat

#endif // RECORDFORMAT_H
