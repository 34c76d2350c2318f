/*
 * Exercises the record tables through their public calls: rows are appended, edited, removed, read
 * from file bytes, put back and written out again. Small helpers fill a table with predictable
 * text and read it back, so a test can state a whole table as a short list of names. Rows and
 * columns are numbered from 1. A row is either a line of the bytes read or a record set by the
 * program, and several tests move one row between the two states. Revisions tie the tests
 * together: a change gives a new one, and a caller that puts a row back restores the old one
 * itself.
 */
#include "fieldtext.h"
#include "recordformat.h"
#include "recordstrings.h"
#include "recordtable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <array>
#include <new>
#include <utility>

namespace {

// A table whose row n has "<prefix>n" in every column, so that a moved or
// altered row shows in any field.
template <typename Table>
Table tableOf(const QStringList &names)
{
    Table table;
    for (const QString &name : names) {
        // A reference is needed here: append() hands back the row inside the table, and a copy
        // would take the texts while the stored row stayed empty.
        auto &record = table.append();
        using Column = typename Table::Column;
        for (int column = 1; column <= recordFieldCount; ++column)
            record.column(Column(column)) = name + QString::number(column);
    }
    return table;
}

// The inverse of tableOf(): gives the row names in order, so two tables can be compared as lists.
// A damaged row turns the whole result into one message, which matches no expected list and so
// shows up in the failed comparison.
template <typename Table>
QStringList namesOf(const Table &table)
{
    QStringList names;
    for (qsizetype n = 1; n <= table.count(); ++n) {
        const auto &record = table.row(n);
        using Column = typename Table::Column;
        // Column 1 of row "a" holds "a1", and dropping the last character leaves "a". This works
        // because the column number is a single digit. The loop starts at column 1 again to prove
        // that the dropped character really was "1".
        const QString name = record.column(columnAt<Column>(0)).chopped(1);
        for (int column = 1; column <= recordFieldCount; ++column) {
            if (record.column(Column(column)) != name + QString::number(column))
                return {QStringLiteral("row %1 column %2 damaged").arg(n).arg(column)};
        }
        names.append(name);
    }
    return names;
}

// Takes a record of either table, since both name their column type Column and answer column() by
// number.
template <typename Record>
bool allEmpty(const Record &record)
{
    for (int column = 1; column <= recordFieldCount; ++column) {
        if (!record.column(typename Record::Column(column)).isEmpty())
            return false;
    }
    return true;
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data, which runs first and fills
// the rows; the test then runs once for each row. A slot without such a partner runs once.
class TestRecordTable : public QObject
{
    Q_OBJECT

private slots:
    void storedRowsComeBack_data();
    void storedRowsComeBack();
    void append_data();
    void append();
    void remove_data();
    void remove();
    void idolColumns_data();
    void idolColumns();
    void statColumns_data();
    void statColumns();
    void statIsColumnPlusThree();
    void everyChangeMovesTheRevision();
    void linesOfAnyLength_data();
    void linesOfAnyLength();
    void shortRowsReadWhole_data();
    void shortRowsReadWhole();
    void linesWithinARowsReach_data();
    void linesWithinARowsReach();
};

void TestRecordTable::append_data()
{
    QTest::addColumn<QStringList>("before");

    QTest::newRow("to an empty table") << QStringList();
    QTest::newRow("to three rows") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
}

// Appends to both kinds of table and checks the row twice: through the reference append() returns,
// and through row() under the number count() now gives.
void TestRecordTable::append()
{
    QFETCH(QStringList, before);

    IdolTable idols = tableOf<IdolTable>(before);
    StatTable stats = tableOf<StatTable>(before);
    QVERIFY(allEmpty(idols.append()));
    QVERIFY(allEmpty(stats.append()));
    QCOMPARE(idols.count(), before.size() + 1);
    QCOMPARE(stats.count(), before.size() + 1);
    QVERIFY(allEmpty(idols.row(idols.count())));
    QVERIFY(allEmpty(stats.row(stats.count())));

    // Filling the new row leaves the rows in front of it as they were.
    idols.edit(idols.count()).name = QStringLiteral("new");
    // The expected table is built on its own and filled through append() instead of edit(), so the
    // two must agree although their rows were written in different ways.
    IdolTable expected = tableOf<IdolTable>(before);
    expected.append().name = QStringLiteral("new");
    QCOMPARE(idols, expected);
}

// Each case gives the names before, the row number to remove, counted from 1, and the names that
// must be left in order.
void TestRecordTable::remove_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("n");
    QTest::addColumn<QStringList>("after");

    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("first of three: later rows move up") << abc << 1 << QStringList{QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("middle of three") << abc << 2 << QStringList{QStringLiteral("a"), QStringLiteral("c")};
    QTest::newRow("last of three: others keep their numbers") << abc << 3 << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("the only row") << QStringList{QStringLiteral("a")} << 1 << QStringList();
    // Both x rows hold the same text in all columns, so this shows that removal goes by number and
    // takes one row, not all rows that look alike.
    QTest::newRow("one of two equal names")
        << QStringList{QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("y")} << 1 << QStringList{QStringLiteral("x"), QStringLiteral("y")};
}

void TestRecordTable::remove()
{
    QFETCH(QStringList, before);
    QFETCH(int, n);
    QFETCH(QStringList, after);

    IdolTable idols = tableOf<IdolTable>(before);
    idols.remove(n);
    QCOMPARE(idols.count(), after.size());
    // namesOf() also checks the seven columns of each remaining row, so a removal that shifted
    // some fields but not others would fail here.
    QCOMPARE(namesOf(idols), after);
}

void TestRecordTable::idolColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("field");

    QTest::newRow("1 name") << 1 << QStringLiteral("name");
    QTest::newRow("2 category") << 2 << QStringLiteral("category");
    QTest::newRow("3 vocal") << 3 << QStringLiteral("vocal");
    QTest::newRow("4 acting") << 4 << QStringLiteral("acting");
    QTest::newRow("5 speech") << 5 << QStringLiteral("speech");
    QTest::newRow("6 dance") << 6 << QStringLiteral("dance");
    QTest::newRow("7 language") << 7 << QStringLiteral("language");
}

// Checks the link between number and member in both directions: a write by number must reach the
// named member alone, and a write to the member must be seen by number.
void TestRecordTable::idolColumns()
{
    QFETCH(int, column);
    QFETCH(QString, field);

    IdolRecord record;
    const IdolColumn numbered = IdolColumn(column);
    // The values point into record itself, so they see writes made through column() and can be
    // used to write back. They are valid as long as record lives, which is to the end of this
    // test.
    const QHash<QString, QString *> fields{
        {QStringLiteral("name"), &record.name},     {QStringLiteral("category"), &record.category}, {QStringLiteral("vocal"), &record.vocal},
        {QStringLiteral("acting"), &record.acting}, {QStringLiteral("speech"), &record.speech},     {QStringLiteral("dance"), &record.dance},
        {QStringLiteral("language"), &record.language},
    };
    record.column(numbered) = QStringLiteral("set by number");
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        QCOMPARE(*it.value(), it.key() == field ? QStringLiteral("set by number") : QString());
    *fields.value(field) = QStringLiteral("set by field");
    // std::as_const selects the const overload of column(), which is separate from the one written
    // through above and could map the numbers differently.
    QCOMPARE(std::as_const(record).column(numbered), QStringLiteral("set by field"));
}

// The two records differ in their first two columns: category is column 1 here but column 2 in an
// idol record, and job takes column 2. Columns 3 to 7 are the same in both.
void TestRecordTable::statColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("field");

    QTest::newRow("1 category") << 1 << QStringLiteral("category");
    QTest::newRow("2 job") << 2 << QStringLiteral("job");
    QTest::newRow("3 vocal") << 3 << QStringLiteral("vocal");
    QTest::newRow("4 acting") << 4 << QStringLiteral("acting");
    QTest::newRow("5 speech") << 5 << QStringLiteral("speech");
    QTest::newRow("6 dance") << 6 << QStringLiteral("dance");
    QTest::newRow("7 language") << 7 << QStringLiteral("language");
}

void TestRecordTable::statColumns()
{
    QFETCH(int, column);
    QFETCH(QString, field);

    StatRecord record;
    const JobColumn numbered = JobColumn(column);
    const QHash<QString, QString *> fields{
        {QStringLiteral("category"), &record.category}, {QStringLiteral("job"), &record.job},     {QStringLiteral("vocal"), &record.vocal},
        {QStringLiteral("acting"), &record.acting},     {QStringLiteral("speech"), &record.speech}, {QStringLiteral("dance"), &record.dance},
        {QStringLiteral("language"), &record.language},
    };
    record.column(numbered) = QStringLiteral("set by number");
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        QCOMPARE(*it.value(), it.key() == field ? QStringLiteral("set by number") : QString());
    *fields.value(field) = QStringLiteral("set by field");
    QCOMPARE(std::as_const(record).column(numbered), QStringLiteral("set by field"));
}

void TestRecordTable::statIsColumnPlusThree()
{
    IdolRecord idol;
    StatRecord stat;
    // Each column holds its own number as text, so the text that stat() returns tells which column
    // it came from.
    for (int column = 1; column <= 7; ++column) {
        idol.column(IdolColumn(column)) = QString::number(column);
        stat.column(JobColumn(column)) = QString::number(column);
    }
    // Stats count from 0 and columns from 1, with two columns in front: stat 0 is column 3 and
    // stat 4 is column 7.
    for (int s = 0; s < 5; ++s) {
        QCOMPARE(idol.stat(s), QString::number(s + 3));
        QCOMPARE(stat.stat(s), QString::number(s + 3));
    }
    // Comparing addresses shows that stat() gives the member itself and not a copy, so a write
    // through it changes the record.
    QCOMPARE(&idol.stat(0), &idol.vocal);
    QCOMPARE(&idol.stat(4), &idol.language);
    QCOMPARE(&stat.stat(0), &stat.vocal);
    QCOMPARE(&stat.stat(4), &stat.language);
}

// A save takes a table whose revision is the one read for unchanged: each
// kind of change, in any order, must give a revision never seen before, in
// this table or in another.
void TestRecordTable::everyChangeMovesTheRevision()
{
    IdolTable idols;
    StatTable stats;
    QList<quint64> seen{idols.revision()};
    // Records the revision as well as testing it, so each later check is made against the whole
    // history and seen.last() is the revision after the latest change.
    const auto moved = [&seen](quint64 revision) {
        const bool fresh = !seen.contains(revision);
        seen.append(revision);
        return fresh;
    };
    const QByteArray line("a,b,1,2,3,4,5");
    // The line is added in two steps: the table takes the bytes and returns where they begin, then
    // a row is pointed at that place. Each step must give a new revision.
    const qsizetype base = idols.takeFileBytes(line);
    QVERIFY(moved(idols.revision()));
    idols.appendFileLine(base, line.size());
    QVERIFY(moved(idols.revision()));
    idols.finishReading(true, RecordCodec(), false, false);
    // Finishing a read is not a change to the table, so the revision must be the one the last line
    // left. The same holds for reserve() further down.
    QCOMPARE(idols.revision(), seen.last());
    idols.append().name = QStringLiteral("c");
    QVERIFY(moved(idols.revision()));
    idols.edit(1).name = QStringLiteral("d");
    QVERIFY(moved(idols.revision()));
    idols.setRow(2, IdolRecord());
    QVERIFY(moved(idols.revision()));
    idols.remove(1);
    QVERIFY(moved(idols.revision()));
    idols.reserve(100);
    QCOMPARE(idols.revision(), seen.last());
    stats.append();
    // This revision belongs to the other table but is checked against the same list: revisions
    // must differ between tables, not just within one.
    QVERIFY(moved(stats.revision()));
    idols.append();
    QVERIFY(moved(idols.revision()));
    // A copy given back is the table it was.
    const IdolTable copy = idols;
    idols.remove(1);
    QVERIFY(moved(idols.revision()));
    // Assignment brings back an old revision on purpose, so it is compared with the copy's and not
    // passed to moved(), which would report it as seen.
    idols = copy;
    QCOMPARE(idols.revision(), copy.revision());
}

void TestRecordTable::linesWithinARowsReach_data()
{
    QTest::addColumn<qsizetype>("begin");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("held");

    // A row points into 1 GiB of bytes, the largest record file the program
    // reads, at a line of any length within them; a line past that is more
    // than the table holds, as memory that runs out is, and no row is added
    // for it.
    constexpr qsizetype reach = IdolTable::bytesInReach;
    // The rule is that begin plus size may not exceed the reach. This line ends exactly at it and
    // fits, as does the next one, while the third ends one byte beyond.
    QTest::newRow("the last byte a row reaches") << reach - 1 << qsizetype(1) << true;
    QTest::newRow("a line as long as the reach") << qsizetype(0) << reach << true;
    QTest::newRow("a line that begins past the reach") << reach << qsizetype(1) << false;
    // With a reach of 1 GiB the size is 2147483648, one more than a signed 32-bit integer holds,
    // so a length cut to that width before the check would show.
    QTest::newRow("a line of 2 GiB") << qsizetype(0) << 2 * reach << false;
}

void TestRecordTable::linesWithinARowsReach()
{
    QFETCH(qsizetype, begin);
    QFETCH(qsizetype, size);
    QFETCH(bool, held);

    IdolTable table;
    table.append().name = QStringLiteral("before");
    if (held) {
        // The table was given no bytes, so row 2 points at a place with nothing behind it. That is
        // enough to test the limits, but its text must not be asked for; the checks keep to the
        // count and the kind of row.
        table.appendFileLine(begin, size);
        QCOMPARE(table.count(), 2);
        QVERIFY(table.isFileLine(2));
    } else {
        // The refusal must come before the table changes: after the exception the count is still 1
        // and the row in front keeps its text.
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, table.appendFileLine(begin, size));
        QCOMPARE(table.count(), 1);
    }
    QCOMPARE(table.field(1, IdolColumn::Name), QStringLiteral("before"));
}

void TestRecordTable::linesOfAnyLength_data()
{
    QTest::addColumn<qsizetype>("length");
    // A line of megabytes is read, changed and let go as any row, and the
    // rows around it keep their own lines.
    QTest::newRow("short") << qsizetype(40);
    // These lengths, 1048575 and 1048576, lie on either side of 1 MiB, so a change of handling at
    // that size is met from both sides.
    QTest::newRow("1 MiB - 1") << qsizetype((1 << 20) - 1);
    QTest::newRow("1 MiB") << qsizetype(1 << 20);
    QTest::newRow("3 MiB and a byte") << qsizetype((3 << 20) + 1);
}

void TestRecordTable::linesOfAnyLength()
{
    QFETCH(qsizetype, length);
    const QByteArray tail = ",C,1,2,3,4,5";
    // The length covers the whole line. The tail is 12 bytes, so a length of 40 gives a name of 28
    // letters. Two equal long lines go into the file, so that one can be replaced while the other
    // must stay intact.
    const QByteArray longLine = QByteArray(length - tail.size(), 'n') + tail;
    const QByteArray bytes = "first" + tail + "\r\n" + longLine + "\r\n" + longLine + "\r\nlast" + tail + "\r\n";

    IdolTable table;
    RecordFormat::parse(bytes, table);
    QCOMPARE(table.count(), 4);
    // fileLine() gives the line without its line end, which is why it is compared with longLine
    // alone.
    QCOMPARE(table.fileLine(2), QByteArrayView(longLine));
    QCOMPARE(table.field(3, IdolColumn::Name).size(), length - tail.size());
    QCOMPARE(table.field(3, IdolColumn::Language), QStringLiteral("5"));
    QCOMPARE(table.field(4, IdolColumn::Name), QStringLiteral("last"));
    QByteArray unchanged;
    QVERIFY(table.unchangedFile(&unchanged));
    QCOMPARE(unchanged, bytes);

    // The first long row set, the first row gone: the others keep their
    // lines and are written from them.
    table.setRow(2, IdolRecord{});
    // After this and the removal, the set row becomes row 1, the second long line row 2 and the
    // last line row 3.
    table.edit(2).column(IdolColumn::Name) = QStringLiteral("set");
    table.remove(1);
    QCOMPARE(table.count(), 3);
    QCOMPARE(table.field(1, IdolColumn::Name), QStringLiteral("set"));
    QVERIFY(table.isFileLine(2));
    QCOMPARE(table.fileLine(2), QByteArrayView(longLine));
    QCOMPARE(table.field(3, IdolColumn::Name), QStringLiteral("last"));
    QByteArray written;
    QVERIFY(RecordFormat::serialize(table, written, nullptr));
    // The set row is written with all seven fields, hence six commas after the name, while the
    // other two come out as the bytes they were read from.
    QCOMPARE(written, "set,,,,,,\r\n" + longLine + "\r\nlast" + tail + "\r\n");
}

void TestRecordTable::shortRowsReadWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields");

    // The same syllable is given below in two encodings, and both files must read as this one
    // text.
    const QString ga = QStringLiteral("가");
    QTest::newRow("two fields") << QByteArray("a,b\r\n") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // One comma means two empty fields, not an empty line, so the table must still hold one row.
    QTest::newRow("two empty fields") << QByteArray(",\r\n") << QStringList{QString(), QString()};
    QTest::newRow("an empty last field") << QByteArray("a,\r\n") << QStringList{QStringLiteral("a"), QString()};
    QTest::newRow("six fields") << QByteArray("a,b,c,d,e,f\r\n")
                                << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")};
    QTest::newRow("two fields, no line end") << QByteArray("a,b") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("two fields in code page 949") << QByteArray("\xB0\xA1,MC\r\n") << QStringList{ga, QStringLiteral("MC")};
    QTest::newRow("two fields in UTF-8") << QByteArray("\xEA\xB0\x80,MC\r\n") << QStringList{ga, QStringLiteral("MC")};
    // A character of four bytes, two units, first: the start of one unit
    // is its first half, not a cut character.
    QTest::newRow("two fields, an emoji first")
        << QByteArray("\xF0\x9F\x98\x80s,MC\r\n") << QStringList{QStringLiteral("😀s"), QStringLiteral("MC")};
    // Over 4 KiB, a line the table splits once for all its fields.
    QTest::newRow("two fields of a long line")
        << QByteArray(QByteArray(5000, 'n') + ",b\r\n") << QStringList{QString(5000, u'n'), QStringLiteral("b")};
}

// A row of fewer than seven fields, as an edit panel opens it: each field
// its own text, the missing ones empty, asked for one at a time or all
// together, before and after an undo puts the row back.
void TestRecordTable::shortRowsReadWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);
    // Short rows are expected to read as seven fields: "a,b" becomes a, b and five empty texts.
    while (fields.size() < recordFieldCount)
        fields.append(QString());

    IdolTable table;
    RecordFormat::parse(bytes, table);
    QCOMPARE(table.count(), 1);
    // Compares the ways of reading row 1 with one another and with the expected fields. It runs on
    // the table as read and again after each way of putting the row back, so a text left over from
    // an earlier state would show.
    const auto check = [&](const IdolTable &t) {
        const std::array<FieldText, recordFieldCount> texts = t.fieldTexts(1);
        // Fetched a second time so that sameAs() below compares two separate results for one
        // field.
        const std::array<FieldText, recordFieldCount> again = t.fieldTexts(1);
        IdolRecord record;
        for (int i = 0; i < recordFieldCount; ++i) {
            const IdolColumn column = columnAt<IdolColumn>(i);
            const QString &field = fields[i];
            const FieldText &text = texts[size_t(i)];
            record.column(column) = field;
            QCOMPARE(t.field(1, column), field);
            QCOMPARE(text.text(), field);
            for (qsizetype units = 0; units <= 3; ++units) {
                const qsizetype wanted = qMin(units, field.size());
                // textStart() may give more than was asked for, so only the wanted units are
                // compared. Near the end of a short field, wanted is the field's own length: for
                // "a" and three units it is 1.
                QVERIFY(text.textStart(units).size() >= wanted);
                QCOMPARE(text.textStart(units).first(wanted), field.first(wanted));
            }
            // A field is not longer than its own length, and a missing one must be an empty text,
            // not a null one.
            QCOMPARE(text.surelyLongerThan(field.size()), false);
            QVERIFY(!text.isNull());
            QVERIFY(text.sameAs(again[size_t(i)]));
            QCOMPARE(t.fieldStart(1, column, 3), field.left(3));
            QVERIFY(t.fieldIs(1, column, field));
        }
        QVERIFY(t.row(1) == record);
        QVERIFY(t.rowEquals(1, record));
        // The column number counts from 1 and the list from 0, hence the minus one. In the row of
        // six fields the stats are c, d, e, f and an empty text.
        const StatTexts stats = t.stats(1);
        for (int s = 0; s < statCount; ++s)
            QCOMPARE(stats[size_t(s)], fields[firstStatColumn + s - 1]);
        // Searching must find the row by empty text as well, as it does for the line that is a
        // single comma.
        QCOMPARE(t.rowsWith(IdolColumn::Category, fields[1]), QList<qsizetype>{1});
        QCOMPARE(t.firstRowWith(IdolColumn::Name, fields[0]), qsizetype(1));
    };
    check(table);
    // A failed comparison inside the lambda returns from the lambda only, so the test has to ask
    // here whether to stop.
    if (QTest::currentTestFailed())
        return;

    // Deleted and given back by an undo, then edited and given back again.
    const quint64 read = table.revision();
    // The row and the revision must both be taken before the change, since the table holds neither
    // afterwards.
    const IdolTable::StoredRow stored = table.storedRow(1);
    table.remove(1);
    table.insertStoredRow(1, stored);
    table.restoreRevision(read);
    check(table);
    if (QTest::currentTestFailed())
        return;
    // Column 7 is empty in each case here, so a 9 that survived setStoredRow() would be caught by
    // the last check.
    table.edit(1).column(IdolColumn::Language) = QStringLiteral("9");
    table.setStoredRow(1, stored);
    table.restoreRevision(read);
    check(table);
}

void TestRecordTable::storedRowsComeBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("canonical");

    // These bytes do not all decode to text, so the line can come back exact only if it is kept as
    // bytes and not rebuilt from its fields.
    const QByteArray undecodable = "a\xff,MC,\x80,2,3,4,5";
    QTest::newRow("a line of undecodable bytes")
        << QByteArray("x,C,1,2,3,4,5\r\n" + undecodable + "\r\ny,C,1,1,1,1,1\r\n") << 2 << true;
    // The row itself still comes back byte for byte, but a file with a line of three fields is one
    // that unchangedFile() must decline, so canonical is false.
    QTest::newRow("the first line, of fewer fields")
        << QByteArray("x,C,1\r\n" + undecodable + "\r\n") << 1 << false;
    // After the removal one row is left and the row goes back in as number 2, one past the end,
    // which insertStoredRow() has to accept.
    QTest::newRow("the last line") << QByteArray("x,C,1,2,3,4,5\r\n" + undecodable + "\r\n") << 2 << true;
}

// A row taken out and put back, or saved over and given back, is the
// line it was, byte for byte, and the table is again the table as read.
void TestRecordTable::storedRowsComeBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, row);
    QFETCH(bool, canonical);

    IdolTable table;
    RecordFormat::parse(bytes, table);
    // fileLine() gives a view, so the bytes are copied before the table is changed under it.
    const QByteArray line = table.fileLine(row).toByteArray();
    const quint64 read = table.revision();

    const IdolTable::StoredRow stored = table.storedRow(row);
    table.remove(row);
    table.insertStoredRow(row, stored);
    // Putting a row back counts as a change of its own. The table returns to the old revision only
    // when the caller says so with restoreRevision(), which is right only if the contents are
    // again those of that revision.
    QVERIFY(table.revision() != read);
    table.restoreRevision(read);
    QVERIFY(table.isFileLine(row));
    QCOMPARE(table.fileLine(row).toByteArray(), line);
    QByteArray unchanged;
    QCOMPARE(table.unchangedFile(&unchanged), canonical);
    if (canonical)
        QCOMPARE(unchanged, bytes);

    IdolRecord changed = table.row(row);
    changed.vocal = QStringLiteral("99");
    table.setRow(row, changed);
    // Taken after the save, this holds a record and not a line of the file, so the steps below
    // cover both kinds of stored row.
    const IdolTable::StoredRow saved = table.storedRow(row);
    const quint64 afterSave = table.revision();
    table.setStoredRow(row, stored);
    table.restoreRevision(read);
    QCOMPARE(table.fileLine(row).toByteArray(), line);
    QByteArray written;
    QVERIFY(RecordFormat::serialize(table, written, nullptr));
    // What is written is compared with what a fresh read of the same bytes writes, not with the
    // bytes themselves, as one case is not canonical. Hex keeps undecodable bytes readable in a
    // failure message.
    IdolTable asRead;
    RecordFormat::parse(bytes, asRead);
    QByteArray expected;
    QVERIFY(RecordFormat::serialize(asRead, expected, nullptr));
    QCOMPARE(written.toHex(' '), expected.toHex(' '));

    // The row saved over comes back too, as its own texts, even after the
    // table changed the row's own record again meanwhile.
    table.setStoredRow(row, saved);
    table.restoreRevision(afterSave);
    // The stored row must not share its record with the table: this edit puts 1 in the table's
    // row, and giving saved back a second time must still bring 99.
    table.edit(row).vocal = QStringLiteral("1");
    table.setStoredRow(row, saved);
    QCOMPARE(table.field(row, IdolColumn::Vocal), QStringLiteral("99"));
    QCOMPARE(table.field(row, IdolColumn::Name), changed.name);
}

// Provides a main() with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestRecordTable)
#include "tst_recordtable.moc"
