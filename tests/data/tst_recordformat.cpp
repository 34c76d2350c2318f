// Reading a record file's lines: every line end at every place in the
// blocks the reader looks at, in files of either encoding.

#include "recordformat.h"
#include "recordtable.h"

#include <QTest>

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

} // namespace

class TestRecordFormat : public QObject
{
    Q_OBJECT

private slots:
    void lineEndsAnywhere_data();
    void lineEndsAnywhere();
};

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
        sevenFields = sevenFields && line.count(',') == StatTable::ColumnCount - 1;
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

QTEST_MAIN(TestRecordFormat)
#include "tst_recordformat.moc"
