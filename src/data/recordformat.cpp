#include "recordformat.h"

#include "codepage949.h"

#include <algorithm>

#include <cstring>

namespace {

const char *find(const char *from, const char *end, char c)
{
    const void *at = std::memchr(from, c, size_t(end - from));
    return at ? static_cast<const char *>(at) : end;
}

// Each line of the bytes becomes a row that is the line's byte range; what
// its fields hold is looked at only when asked for. A line ends at CR LF, a
// lone CR or a lone LF; one without a "," is skipped.
template <typename Table>
void parseLines(const QByteArray &bytes, Table &table)
{
    if (bytes.isEmpty()) {
        table.fileRead(true);
        return;
    }
    const qsizetype base = table.takeFileBytes(bytes);
    const char *const begin = bytes.constData();
    const char *const end = begin + bytes.size();
    // Rows to come, to allocate them once: a line ends with a LF (or,
    // where there is none, a CR).
    qsizetype lines = 0;
    for (const char *p = begin; (p = find(p, end, '\n')) != end; ++p)
        ++lines;
    if (lines == 0) {
        for (const char *p = begin; (p = find(p, end, '\r')) != end; ++p)
            ++lines;
    }
    table.reserve(table.count() + lines + 1);

    // The file is in the written form when every line has seven fields and
    // ends in CR LF: writing the rows then gives the very same bytes.
    bool canonical = true;
    // The next CR and LF at or after p, looked for again only once passed,
    // so that a file of lone CRs or lone LFs is still read in one pass.
    const char *nextCr = find(begin, end, '\r');
    const char *nextLf = find(begin, end, '\n');
    const char *p = begin;
    while (p != end) {
        if (nextCr < p)
            nextCr = find(p, end, '\r');
        if (nextLf < p)
            nextLf = find(p, end, '\n');
        const char *lineEnd = qMin(nextCr, nextLf);
        const char *comma = find(p, lineEnd, ',');
        if (comma != lineEnd) {
            table.appendFileLine(base + (p - begin), lineEnd - p);
            if (canonical) {
                int commas = 1;
                for (const char *c = comma + 1; (c = find(c, lineEnd, ',')) != lineEnd; ++c)
                    ++commas;
                canonical = commas == Table::ColumnCount - 1;
            }
        } else {
            canonical = false;
        }
        if (lineEnd == end) {
            canonical = false;
            break;
        }
        if (*lineEnd == '\r' && lineEnd + 1 != end && lineEnd[1] == '\n') {
            p = lineEnd + 2;
        } else {
            canonical = false;
            p = lineEnd + 1;
        }
    }
    table.fileRead(canonical);
}

QString describeUnencodable(const QString &text, qsizetype at, qsizetype row, int column)
{
    const char16_t c = text.at(at).unicode();
    const bool pair = QChar::isHighSurrogate(c) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
    const char32_t code = pair ? QChar::surrogateToUcs4(c, text.at(at + 1).unicode()) : char32_t(c);
    return QStringLiteral("%1번째 줄 %2번째 칸의 문자 \"%3\"(U+%4)은(는) 코드 페이지 949로 저장할 수 없습니다.")
        .arg(row)
        .arg(column)
        .arg(text.mid(at, pair ? 2 : 1))
        .arg(QString::number(code, 16).toUpper().rightJustified(4, u'0'));
}

template <typename Table>
bool serializeLines(const Table &table, QByteArray &out, QString *problem)
{
    using Record = typename Table::RecordType;
    constexpr int columns = Table::ColumnCount;
    if (table.unchangedFile(&out))
        return true;

    // Room for the longest bytes the rows can take, so that the output is
    // allocated once: a line read from the file at most as it was, with six
    // commas and CR LF; two bytes per unit of a row's own texts.
    qsizetype room = 0;
    for (qsizetype n = 1; n <= table.count(); ++n) {
        if (table.isFileLine(n)) {
            room += table.fileLine(n).size();
        } else {
            const Record record = table.row(n);
            for (int column = 1; column <= columns; ++column)
                room += 2 * record.column(column).size();
        }
        room += columns + 1;
    }
    out.clear();
    out.resize(room);

    char *const begin = out.data();
    char *dst = begin;
    for (qsizetype n = 1; n <= table.count(); ++n) {
        if (table.isFileLine(n)) {
            // The line's first seven fields as they are, the missing ones
            // empty: its bytes up to the seventh ",", then what commas lack.
            const QByteArrayView line = table.fileLine(n);
            const char *p = line.data();
            const char *const lineEnd = p + line.size();
            int commas = 0;
            const char *cut = lineEnd;
            for (const char *c = p; (c = find(c, lineEnd, ',')) != lineEnd; ++c) {
                if (++commas == columns) {
                    cut = c;
                    break;
                }
            }
            std::memcpy(dst, p, size_t(cut - p));
            dst += cut - p;
            for (int missing = qMin(commas, columns - 1); missing < columns - 1; ++missing)
                *dst++ = ',';
        } else {
            const Record record = table.row(n);
            for (int column = 1; column <= columns; ++column) {
                if (column > 1)
                    *dst++ = ',';
                const QString &text = record.column(column);
                qsizetype written = 0;
                const qsizetype bad = CodePage949::encodeInto(text, dst, &written);
                if (bad >= 0) {
                    if (problem)
                        *problem = describeUnencodable(text, bad, n, column);
                    out.clear();
                    return false;
                }
                dst += written;
            }
        }
        *dst++ = '\r';
        *dst++ = '\n';
    }
    out.resize(dst - begin);
    return true;
}

} // namespace

namespace RecordFormat {

void parse(const QByteArray &bytes, StatTable &table)
{
    parseLines(bytes, table);
}

void parse(const QByteArray &bytes, IdolTable &table)
{
    parseLines(bytes, table);
}

bool serialize(const StatTable &table, QByteArray &out, QString *problem)
{
    return serializeLines(table, out, problem);
}

bool serialize(const IdolTable &table, QByteArray &out, QString *problem)
{
    return serializeLines(table, out, problem);
}

} // namespace RecordFormat
