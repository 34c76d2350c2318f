// Reading a record file's lines: every line end at every place in the
// blocks the reader looks at, in files of either encoding. CTest runs it
// once for each scan (STARLOOM_SCAN), so that each reads the files whole.

#include "codepage949.h"
#include "recordformat.h"
#include "recordtable.h"
#include "utf8text.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTest>

#include <algorithm>

namespace {

enum class Ends { CrLf, Cr, Lf, Mixed };

// Lines of every length from 0 to 99, so that line ends and CR LF pairs
// fall at every offset of a block and across every block's end. A line of
// length n holds n % 9 commas where they fit (seven fields when seven is
// asked for), and some a code page 949 syllable.
QByteArray linesOfEveryLength(Ends ends, bool codePage, bool sevenFields, bool endLast)
{
    QByteArray bytes;
    for (int length = 0; length < 100; ++length) {
        const int want = sevenFields ? 6 : length % 9;
        QByteArray line(length, 'x');
        int commas = 0;
        for (int i = 1; i < length && commas < want; i += 2, ++commas)
            line[i] = ',';
        if (codePage && length >= 4 && length % 3 == 0) {
            line[length - 2] = char(0xB0);
            line[length - 1] = char(0xA1);
        }
        bytes += line;
        if (length == 99 && !endLast)
            break;
        switch (ends) {
        case Ends::CrLf: bytes += "\r\n"; break;
        case Ends::Cr: bytes += '\r'; break;
        case Ends::Lf: bytes += '\n'; break;
        case Ends::Mixed: bytes += length % 3 == 0 ? "\r\n" : length % 3 == 1 ? "\r" : "\n"; break;
        }
    }
    return bytes;
}

// The lines as the file format defines them, one at a time.
QList<QByteArray> referenceLines(const QByteArray &bytes, bool *allCrLf)
{
    QList<QByteArray> lines;
    *allCrLf = true;
    qsizetype begin = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            lines.append(bytes.mid(begin, i - begin));
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            } else {
                *allCrLf = false;
            }
            begin = ++i;
            continue;
        }
        ++i;
    }
    if (begin < bytes.size()) {
        lines.append(bytes.mid(begin));
        *allCrLf = false;
    }
    return lines;
}

// Lines of 63 bytes and a line end of two, or of 64 and one: each line end
// falls one byte further into a block of 64 than the one before, so over 64
// lines it falls at every offset, a CR LF across every block's end among
// them. Line i holds a comma at offset i % 63, and in code page 949 a
// syllable at (7 * i) % 62, so that these too fall at every offset and
// across blocks' ends.
QByteArray linesAcrossBlocks(Ends ends, bool codePage)
{
    QByteArray bytes;
    const int length = ends == Ends::CrLf ? 63 : 64;
    for (int i = 0; i < 130; ++i) {
        QByteArray line(length, 'x');
        line[i % 63] = ',';
        if (codePage) {
            const int at = (7 * i) % 62;
            line[at] = char(0xB0);
            line[at + 1] = char(0xA1);
            line[(i + 1) % 63] = ',';
        }
        bytes += line;
        bytes += ends == Ends::CrLf ? "\r\n" : ends == Ends::Cr ? "\r" : "\n";
    }
    return bytes;
}

// Lines that hold every byte other than CR and LF, each line from another
// byte on, so that every byte value falls at every offset of a block: none
// of them, those that share a line end's low bits among them (0x1A, "*",
// "=", "}", 0x8D), ends a line.
QByteArray everyOtherByte()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            all += char(b);
    }
    QByteArray bytes;
    for (int i = 0; i < 70; ++i)
        bytes += all.mid(i) + all.left(i) + "\r\n";
    return bytes;
}

// Lines of several blocks each, one without an end at the very end.
QByteArray longLines(bool codePage)
{
    QByteArray bytes;
    for (int n = 1; n <= 5; ++n) {
        QByteArray line(300 * n + n, 'y');
        for (int c = 0; c < 6; ++c)
            line[(c + 1) * 50 * n] = ',';
        if (codePage)
            line.replace(64 * n - 1, 2, "\xB0\xA1");
        bytes += line;
        if (n < 5)
            bytes += "\r\n";
    }
    return bytes;
}

// Lines that change encoding from one to the next, each with its name at
// another offset, so that the first byte beyond ASCII of a line falls at
// every place in a block: code page 949 (0xB0 0xA1 and 0xC7 0xD1, the
// second a valid UTF-8 start), UTF-8 of three bytes, UTF-8 of two bytes
// (which says nothing of the encoding), and ASCII.
QByteArray mixedLines(bool byteOrderMark)
{
    static const char *const names[] = {"\xB0\xA1\xB3\xAA", "\xEA\xB0\x80\xEB\x82\x98", "\xC7\xD1\xB1\xDB",
                                        "\xC3\xA9t\xC3\xA9", "plain"};
    QByteArray bytes = byteOrderMark ? QByteArray(Utf8Text::byteOrderMark, 3) : QByteArray();
    for (int i = 0; i < 150; ++i) {
        QByteArray line(i % 70, 'a');
        line += names[i % 5];
        line += ",cat,1,2,3,4,5";
        bytes += line + (i % 11 == 0 ? "\n" : "\r\n");
    }
    return bytes;
}

// Code page 949 rosters with an MC row whose hanja name is also valid
// UTF-8 (祗예호, F2 B4 BF B9 C8 A3), among rows that code page 949 alone
// reads (가수 and 연기 are never valid UTF-8).
QByteArray hanjaNameRoster(bool utf8Row)
{
    QByteArray bytes = "\xB1\xE8\xBF\xB9\xC1\xF6,\xB0\xA1\xBC\xF6,1,2,3,4,5\r\n"; // 김예지,가수
    bytes += "\xF2\xB4\xBF\xB9\xC8\xA3,MC,10,20,30,40,50\r\n"; // 祗예호,MC
    bytes += "\xB9\xDA\xB5\xB5,\xBF\xAC\xB1\xE2,5,4,3,2,1\r\n"; // 박도,연기
    if (utf8Row)
        bytes += "\xEA\xB0\x80\xEB\x82\x98,MC,1,1,1,1,1\r\n"; // 가나 in UTF-8
    return bytes;
}

// A UTF-8 roster with a line of bytes that are not UTF-8 and hold no comma,
// and a line valid in both encodings: the roster reads it as UTF-8.
QByteArray utf8RosterWithLineValidInBoth()
{
    QByteArray bytes = "\xEA\xB0\x80\xEB\x82\x98,MC,1,1,1,1,1\r\n"; // 가나 in UTF-8
    bytes += "\xB0\xA1\xB3\xAA\r\n";                                   // no comma, no row
    bytes += "\xF2\xB4\xBF\xB9\xC8\xA3,MC,1,2,3,4,5\r\n";
    return bytes;
}

// The encoding a line is read in, as the format has it: UTF-8 when its
// bytes are valid UTF-8 with a character of three or four bytes (or of two
// with a byte-order mark), code page 949 when they are not valid UTF-8, and
// the table's own otherwise. But where every line read so as UTF-8 is code
// page 949 too and some line is code page 949 alone, they are all code page
// 949 (see referenceCodecs).
enum class LineCodec { Utf8, CodePage949, Table };

LineCodec referenceCodec(const QByteArray &line, bool byteOrderMark)
{
    switch (Utf8Text::classify(line)) {
    case Utf8Text::Form::Wide:
        return LineCodec::Utf8;
    case Utf8Text::Form::Narrow:
        return byteOrderMark ? LineCodec::Utf8 : LineCodec::Table;
    case Utf8Text::Form::Invalid:
        return LineCodec::CodePage949;
    case Utf8Text::Form::Ascii:
        break;
    }
    return LineCodec::Table;
}

// Whether code page 949 reads the bytes with no byte left over.
bool codePage949Throughout(const QByteArray &line)
{
    const QString text = CodePage949::decode(line);
    return std::none_of(text.begin(), text.end(), CodePage949::isStandIn);
}

QList<LineCodec> referenceCodecs(const QList<QByteArray> &lines, bool byteOrderMark)
{
    QList<LineCodec> codecs;
    bool onlyUtf8Line = false;
    bool codePageLine = false;
    for (const QByteArray &line : lines) {
        codecs.append(referenceCodec(line, byteOrderMark));
        onlyUtf8Line = onlyUtf8Line || (codecs.last() == LineCodec::Utf8 && !codePage949Throughout(line));
        codePageLine = codePageLine || codecs.last() == LineCodec::CodePage949;
    }
    if (codePageLine && !onlyUtf8Line)
        std::replace(codecs.begin(), codecs.end(), LineCodec::Utf8, LineCodec::CodePage949);
    return codecs;
}

} // namespace

class TestRecordFormat : public QObject
{
    Q_OBJECT

private slots:
    void scanIsTheOneAsked();
    void lineEndsAnywhere_data();
    void lineEndsAnywhere();
    void encodingByLine_data();
    void encodingByLine();
    void hanjaNameReadRight();
};

// The run reads with the scan STARLOOM_SCAN names, where the processor has
// it, and with the widest otherwise: a run meant for a scan never passes on
// another's reading.
void TestRecordFormat::scanIsTheOneAsked()
{
    const QByteArray asked = qgetenv("STARLOOM_SCAN");
    const RecordFormat::Scan widest = RecordFormat::widestScan();
    RecordFormat::Scan wanted = widest;
    if (asked == "sse2")
        wanted = RecordFormat::Scan::Sse2;
    else if (asked == "portable")
        wanted = RecordFormat::Scan::Portable;
    else if (!asked.isEmpty() && asked != "avx2")
        QFAIL(qPrintable(QStringLiteral("STARLOOM_SCAN names no scan: ") + QString::fromLatin1(asked)));
    if (wanted > widest)
        QSKIP(qPrintable(QStringLiteral("this processor has no %1 scan").arg(QString::fromLatin1(asked))));
    QCOMPARE(RecordFormat::scanInUse(), wanted);
}

void TestRecordFormat::lineEndsAnywhere_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    struct Case
    {
        const char *name;
        Ends ends;
        bool codePage;
        bool sevenFields;
        bool endLast;
    };
    const Case cases[] = {
        {"CR LF, ASCII", Ends::CrLf, false, false, true},
        {"CR LF, code page 949", Ends::CrLf, true, false, true},
        {"lone CR", Ends::Cr, false, false, true},
        {"lone CR, code page 949", Ends::Cr, true, false, true},
        {"lone LF", Ends::Lf, false, false, true},
        {"lone LF, code page 949", Ends::Lf, true, false, true},
        {"all three", Ends::Mixed, true, false, true},
        {"last line without an end", Ends::CrLf, true, false, false},
        {"written form", Ends::CrLf, false, true, true},
        {"written form, code page 949", Ends::CrLf, true, true, true},
        {"seven fields, one lone LF", Ends::Mixed, true, true, true},
    };
    for (const Case &c : cases)
        QTest::newRow(c.name) << linesOfEveryLength(c.ends, c.codePage, c.sevenFields, c.endLast);
    // A CR at the very end, with no room for its LF.
    QTest::newRow("CR as the last byte") << linesOfEveryLength(Ends::CrLf, true, true, false) + '\r';
    QTest::newRow("CR LF at every offset of a block") << linesAcrossBlocks(Ends::CrLf, false);
    QTest::newRow("CR LF at every offset, code page 949") << linesAcrossBlocks(Ends::CrLf, true);
    QTest::newRow("lone CR at every offset of a block") << linesAcrossBlocks(Ends::Cr, true);
    QTest::newRow("lone LF at every offset of a block") << linesAcrossBlocks(Ends::Lf, true);
    // The file ends at a block's end, with a CR as its last byte.
    QTest::newRow("CR as the last byte of a block") << linesAcrossBlocks(Ends::CrLf, false).left(64 * 33 - 1) + '\r';
    QTest::newRow("every other byte at every offset") << everyOtherByte();
    QTest::newRow("lines of several blocks") << longLines(false);
    QTest::newRow("lines of several blocks, code page 949") << longLines(true);
}

void TestRecordFormat::lineEndsAnywhere()
{
    QFETCH(QByteArray, fileBytes);
    bool allCrLf = false;
    const QList<QByteArray> lines = referenceLines(fileBytes, &allCrLf);
    QList<QByteArray> rows;
    bool sevenFields = true;
    for (const QByteArray &line : lines) {
        if (line.contains(','))
            rows.append(line);
        sevenFields = sevenFields && line.count(',') == recordFieldCount - 1;
    }

    // A copy that owns its bytes, so that nothing past its end is there to read.
    const QByteArray own(fileBytes.constData(), fileBytes.size());
    StatTable table;
    RecordFormat::parse(own, table);
    QCOMPARE(table.count(), rows.size());
    for (qsizetype n = 1; n <= table.count(); ++n) {
        QVERIFY(table.isFileLine(n));
        if (table.fileLine(n) != rows[n - 1])
            QFAIL(qPrintable(QStringLiteral("row %1: \"%2\", not \"%3\"")
                                 .arg(n)
                                 .arg(QString::fromLatin1(table.fileLine(n).toByteArray().toPercentEncoding()),
                                      QString::fromLatin1(rows[n - 1].toPercentEncoding()))));
    }
    QByteArray unchanged;
    QCOMPARE(table.unchangedFile(&unchanged), allCrLf && sevenFields);
}

void TestRecordFormat::encodingByLine_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::newRow("both encodings, names at every offset") << mixedLines(false);
    QTest::newRow("both encodings after a byte-order mark") << mixedLines(true);
    QTest::newRow("code page 949 at every offset") << linesAcrossBlocks(Ends::CrLf, true);
    QTest::newRow("hanja name valid as UTF-8 in a code page 949 roster") << hanjaNameRoster(false);
    QTest::newRow("the same roster with a UTF-8 line added") << hanjaNameRoster(true);
    QTest::newRow("a line valid in both in a UTF-8 roster") << utf8RosterWithLineValidInBoth();
}

// The names the roster above was seen garbled with: read as code page 949,
// in a file of one encoding.
void TestRecordFormat::hanjaNameReadRight()
{
    IdolTable table;
    RecordFormat::parse(hanjaNameRoster(false), table);
    QCOMPARE(table.count(), 3);
    QVERIFY(!table.isUtf8());
    QVERIFY(!table.mixesEncodings());
    QCOMPARE(table.field(2, IdolColumn::Name), QStringLiteral("祗예호"));
    QCOMPARE(table.field(2, IdolColumn::Category), QStringLiteral("MC"));
    QCOMPARE(table.field(1, IdolColumn::Category), QStringLiteral("가수"));
    QCOMPARE(table.field(3, IdolColumn::Category), QStringLiteral("연기"));
    QByteArray saved;
    QVERIFY(RecordFormat::serialize(table, saved, nullptr));
    QCOMPARE(saved, hanjaNameRoster(false));

    // A file that truly mixes the two still says so, and keeps its bytes.
    IdolTable mixed;
    RecordFormat::parse(hanjaNameRoster(true), mixed);
    QVERIFY(mixed.mixesEncodings());
    QCOMPARE(mixed.field(4, IdolColumn::Name), QStringLiteral("가나"));
    QVERIFY(RecordFormat::serialize(mixed, saved, nullptr));
    QCOMPARE(saved, hanjaNameRoster(true));
}

void TestRecordFormat::encodingByLine()
{
    QFETCH(QByteArray, fileBytes);
    const bool byteOrderMark = fileBytes.startsWith(QByteArray(Utf8Text::byteOrderMark, 3));
    bool allCrLf = false;
    const QByteArray body = byteOrderMark ? fileBytes.mid(3) : fileBytes;
    QList<QByteArray> lines;
    for (const QByteArray &line : referenceLines(body, &allCrLf)) {
        if (line.contains(','))
            lines.append(line);
    }
    const QList<LineCodec> codecs = referenceCodecs(lines, byteOrderMark);
    const qsizetype utf8Lines = codecs.count(LineCodec::Utf8);
    const qsizetype codePageLines = codecs.count(LineCodec::CodePage949);
    // The file's own lines go by their own bytes; new rows and undecided
    // lines go in the encoding of most lines.
    const bool tableUtf8 = utf8Lines > codePageLines || (utf8Lines == codePageLines && byteOrderMark);

    const QByteArray own(fileBytes.constData(), fileBytes.size());
    IdolTable table;
    RecordFormat::parse(own, table);
    QCOMPARE(table.count(), lines.size());
    QCOMPARE(table.isUtf8(), tableUtf8);
    QCOMPARE(table.hasByteOrderMark(), byteOrderMark);
    QCOMPARE(table.mixesEncodings(), utf8Lines > 0 && codePageLines > 0);
    for (qsizetype n = 1; n <= table.count(); ++n) {
        const LineCodec codec = codecs[n - 1];
        const bool utf8 = codec == LineCodec::Utf8 || (codec == LineCodec::Table && tableUtf8);
        const RecordCodec decoder(utf8 ? RecordCodec::Kind::Utf8 : RecordCodec::Kind::CodePage949);
        const QList<QByteArray> fields = lines[n - 1].split(',');
        for (int column = 1; column <= recordFieldCount && column <= fields.size(); ++column) {
            if (table.field(n, IdolColumn(column)) != decoder.decode(fields[column - 1]))
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: \"%3\" read in the other encoding")
                                     .arg(n)
                                     .arg(column)
                                     .arg(QString::fromLatin1(fields[column - 1].toPercentEncoding()))));
        }
    }
}

QTEST_MAIN(TestRecordFormat)
#include "tst_recordformat.moc"
