#include "recordformat.h"

#include "codepage949.h"

namespace {

template <typename Table>
void parseLines(QByteArrayView bytes, Table &table)
{
    using Record = typename Table::RecordType;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p != end) {
        const char *lineEnd = p;
        while (lineEnd != end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;

        const auto line = QByteArrayView(p, lineEnd - p);
        const qsizetype firstComma = line.indexOf(',');
        // An empty line or a line without "," has fewer than two fields.
        if (firstComma >= 0) {
            Record &record = table.append();
            const char *field = p;
            for (int column = 1; column <= Record::ColumnCount; ++column) {
                const char *fieldEnd = field;
                while (fieldEnd != lineEnd && *fieldEnd != ',')
                    ++fieldEnd;
                CodePage949::decodeAppend(QByteArrayView(field, fieldEnd - field), record.column(column));
                if (fieldEnd == lineEnd)
                    break;
                field = fieldEnd + 1;
            }
        }

        p = lineEnd;
        if (p != end && *p == '\r') {
            ++p;
            if (p != end && *p == '\n')
                ++p;
        } else if (p != end) {
            ++p; // a lone LF
        }
    }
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
    out.clear();
    for (qsizetype n = 1; n <= table.count(); ++n) {
        const Record &record = table.row(n);
        for (int column = 1; column <= Record::ColumnCount; ++column) {
            if (column > 1)
                out.append(',');
            const QString &text = record.column(column);
            const qsizetype bad = CodePage949::encodeAppend(text, out);
            if (bad >= 0) {
                if (problem)
                    *problem = describeUnencodable(text, bad, n, column);
                return false;
            }
        }
        out.append("\r\n", 2);
    }
    return true;
}

} // namespace

namespace RecordFormat {

void parse(QByteArrayView bytes, StatTable &table)
{
    parseLines(bytes, table);
}

void parse(QByteArrayView bytes, IdolTable &table)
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
