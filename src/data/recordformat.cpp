#include "recordformat.h"

#include "codepage949.h"

#include <algorithm>

namespace {

// About the number of rows in a file of these bytes, to allocate the table
// once: a file ends its lines with LF, CR LF or CR alone, and a row needs a
// ",", so that a file of empty lines reserves nothing.
qsizetype rowCountHint(QByteArrayView bytes)
{
    qsizetype lines = std::count(bytes.begin(), bytes.end(), '\n');
    if (lines == 0)
        lines = std::count(bytes.begin(), bytes.end(), '\r');
    const qsizetype commas = std::count(bytes.begin(), bytes.end(), ',');
    return qMin(lines + 1, commas);
}

// The texts of all fields of a file, each followed by a 0 as every QString is,
// in one block that they share. A field is at most as long as its bytes and
// its 0 takes the place of the "," or line end after it, so the block needs
// one unit more than the file has bytes. One block instead of an allocation
// per field makes loading a large file several times faster and smaller; the
// block is freed with the last of its fields, and a field that is changed
// gets a block of its own, as any shared QString does.
class FieldBlock
{
public:
    explicit FieldBlock(qsizetype bytes)
    {
        m_block.resize(bytes + 1);
        m_next = m_block.data_ptr().ptr;
    }

    QString decode(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return QString();
        const qsizetype size = CodePage949::decodeInto(bytes, m_next);
        m_next[size] = 0;
        QString::DataPointer field = m_block.data_ptr(); // shares the block
        field.ptr = m_next;
        field.size = size;
        m_next += size + 1;
        return QString(std::move(field));
    }

private:
    QString m_block;
    char16_t *m_next = nullptr;
};

bool endsField(char c)
{
    return c == ',' || c == '\r' || c == '\n';
}

template <typename Table>
void parseLines(QByteArrayView bytes, Table &table)
{
    using Record = typename Table::RecordType;
    if (bytes.isEmpty())
        return;
    table.reserve(table.count() + rowCountHint(bytes));
    FieldBlock block(bytes.size());
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p != end) {
        const char *fieldEnd = p;
        while (fieldEnd != end && !endsField(*fieldEnd))
            ++fieldEnd;
        // An empty line or a line without "," has fewer than two fields.
        if (fieldEnd != end && *fieldEnd == ',') {
            Record &record = table.append();
            record.column(1) = block.decode(QByteArrayView(p, fieldEnd - p));
            for (int column = 2; column <= Record::ColumnCount && fieldEnd != end && *fieldEnd == ','; ++column) {
                const char *field = fieldEnd + 1;
                fieldEnd = field;
                while (fieldEnd != end && !endsField(*fieldEnd))
                    ++fieldEnd;
                record.column(column) = block.decode(QByteArrayView(field, fieldEnd - field));
            }
        }
        // Pieces after the seventh are dropped.
        while (fieldEnd != end && *fieldEnd != '\r' && *fieldEnd != '\n')
            ++fieldEnd;

        p = fieldEnd;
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
    // Room for the longest bytes the rows can take, so that the output is
    // allocated once: two bytes per unit, six commas and CR LF per row.
    qsizetype room = 0;
    for (qsizetype n = 1; n <= table.count(); ++n) {
        const Record &record = table.row(n);
        for (int column = 1; column <= Record::ColumnCount; ++column)
            room += 2 * record.column(column).size();
    }
    room += table.count() * (Record::ColumnCount + 1);
    out.clear();
    out.resize(room);

    char *const begin = out.data();
    char *dst = begin;
    for (qsizetype n = 1; n <= table.count(); ++n) {
        const Record &record = table.row(n);
        for (int column = 1; column <= Record::ColumnCount; ++column) {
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
        *dst++ = '\r';
        *dst++ = '\n';
    }
    out.resize(dst - begin);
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
