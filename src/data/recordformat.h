#ifndef RECORDFORMAT_H
#define RECORDFORMAT_H

#include "recordtable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>

// The bytes of a record file: one record per line, seven fields cut at ","
// with no quoting or trimming. A file is in code page 949 or in UTF-8, with
// or without a byte-order mark; one that mixes them is read line by line,
// each line in the encoding its bytes show (the table's RecordCodec). A line
// valid in both is in the file's one encoding where the rest shows one.
namespace RecordFormat {

// Where a row holds a character its encoding cannot store: row 1..count,
// column 1..7, the character itself and the encoding that refused it.
struct Unencodable
{
    qsizetype row = 0;
    int column = 0;
    char32_t character = 0;
    RecordCodec codec;
};

// How a read looks for line ends and commas: thirty-two bytes at a time,
// sixteen, or one. Every read of the process uses one, the widest the
// processor has unless the environment variable STARLOOM_SCAN names a
// narrower one (avx2, sse2, portable) when the first file is read.
enum class Scan { Portable, Sse2, Avx2 };
Scan widestScan();
Scan scanInUse();

// Appends one row per line of at least two fields, in file order. A line
// ends at CR LF, a lone CR or a lone LF; fields after the seventh are dropped
// and missing ones stay empty. The table keeps a share of the bytes, and its
// rows are their lines.
void parse(const QByteArray &bytes, StatTable &table);
void parse(const QByteArray &bytes, IdolTable &table);

// Every row as its seven fields joined by "," and ended by CR LF; a row read
// from a file is written from its bytes, without decoding. Returns false,
// saying where in *problem, when a field holds a character its encoding
// cannot store.
bool serialize(const StatTable &table, QByteArray &out, Unencodable *problem);
bool serialize(const IdolTable &table, QByteArray &out, Unencodable *problem);
// The same with the place as "row:column:U+code", for a log.
bool serialize(const StatTable &table, QByteArray &out, QString *where);
bool serialize(const IdolTable &table, QByteArray &out, QString *where);
template <typename Table>
bool serialize(const Table &table, QByteArray &out, std::nullptr_t)
{
    return serialize(table, out, static_cast<Unencodable *>(nullptr));
}

} // namespace RecordFormat

#endif // RECORDFORMAT_H
