// The roster list's sort: the order of each kind of column, reversed and
// given back, and rows changed, added and removed while the list is sorted,
// under QAbstractItemModelTester.

#include "idoltablemodel.h"
#include "recordtable.h"
#include "rostersortmodel.h"

#include <QAbstractItemModelTester>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>
#include <utility>

namespace {

// A roster whose column holds the texts given, row by row; the other fields
// tell the rows apart.
IdolTable rosterWith(int column, const QStringList &texts)
{
    IdolTable table;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The record is a reference into the table, so it is filled completely before the next
        // append.
        IdolRecord &record = table.append();
        for (int c = 1; c <= recordFieldCount; ++c)
            record.column(c) = QStringLiteral("r%1c%2").arg(i + 1).arg(c);
        // Model columns count from 0 and record fields from 1, so column 2 is field 3. This comes
        // after the filler loop, which would otherwise overwrite the text under test.
        record.column(column + 1) = texts.at(i);
    }
    return table;
}

// The table's row numbers, from 1, in the list's order.
QList<int> listedRows(const RosterSortModel &sorted)
{
    // Asks the proxy itself for each row's source. For the stats 30, 10, 20 in ascending order the
    // result is 2, 3, 1.
    QList<int> rows;
    for (int r = 0; r < sorted.rowCount(); ++r)
        rows << sorted.mapToSource(sorted.index(r, 0)).row() + 1;
    return rows;
}

QList<int> fileOrder(int rows)
{
    QList<int> order;
    for (int n = 1; n <= rows; ++n)
        order << n;
    return order;
}

// The whole chain for one test: the table holds the records, the model reads the table, the proxy
// sorts the model and the tester watches the proxy. Members are built in the order declared and
// destroyed in reverse, so each must stay below what it depends on.
struct Sorted
{
    // The rows are moved into the member first, and the model is then given that member, not the
    // parameter, which ends with the constructor.
    explicit Sorted(IdolTable rows)
        : table(std::move(rows)), model(table)
    {
        sorted.setSourceModel(&model);
        // Created after the source model is set, so the tester starts on a filled proxy. In QtTest
        // mode a broken model rule counts as a failure of the running test.
        tester = std::make_unique<QAbstractItemModelTester>(&sorted,
                                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    IdolTable table;
    IdolTableModel model;
    RosterSortModel sorted;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

class TestRosterSortModel : public QObject
{
    Q_OBJECT

private slots:
    void orders_data();
    void orders();
    void changesWhileSorted();
    void unsortedIsTheFileOrder();
    void rowHeaderSaysThePlaceShown_data();
    void rowHeaderSaysThePlaceShown();
};

// The expected lists hold table row numbers from 1, in the order shown. Descending is written out
// separately because it is not always ascending read backwards.
void TestRosterSortModel::orders_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("ascending");
    QTest::addColumn<QList<int>>("descending");

    QTest::newRow("names in Korean dictionary order")
        << 0 << QStringList{QStringLiteral("하나"), QStringLiteral("가람"), QStringLiteral("다솜"), QStringLiteral("나래"),
                            QStringLiteral("각시")}
        << QList<int>{2, 5, 4, 3, 1} << QList<int>{1, 3, 4, 5, 2};
    // By character code "Cherry" would come first, since capitals precede small letters. By letter
    // it comes last, after apple and banana.
    QTest::newRow("Latin names by letter, not by letter case")
        << 0 << QStringList{QStringLiteral("banana"), QStringLiteral("Cherry"), QStringLiteral("apple")}
        << QList<int>{3, 1, 2} << QList<int>{2, 1, 3};
    // The digit 1 sorts before 9, so 별10 precedes 별9; a comparison by numeric value would swap
    // them.
    QTest::newRow("digits in a name are text")
        << 0 << QStringList{QStringLiteral("별9"), QStringLiteral("별10")} << QList<int>{2, 1} << QList<int>{1, 2};
    // The system's Korean collation: ICU's puts Hangul before Latin, as its
    // root order does not; Windows' (Wine's tables, in the Windows build's
    // tests) keeps Latin first.
#ifdef Q_OS_WIN
    QTest::newRow("categories in the system's Korean collation, Latin first")
        << 1 << QStringList{QStringLiteral("연기"), QStringLiteral("MC"), QStringLiteral("가수")}
        << QList<int>{2, 3, 1} << QList<int>{1, 3, 2};
#else
    QTest::newRow("categories in Korean collation, Hangul before Latin")
        << 1 << QStringList{QStringLiteral("연기"), QStringLiteral("MC"), QStringLiteral("가수")}
        << QList<int>{3, 1, 2} << QList<int>{2, 1, 3};
#endif
    // As numbers the order is -5, 3, 7.5, 20, 100. As text, 100 would come before 20 and 3.
    QTest::newRow("stats as numbers, not as text")
        << 2 << QStringList{QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("3"), QStringLiteral("-5"),
                            QStringLiteral("7.5")}
        << QList<int>{4, 3, 5, 2, 1} << QList<int>{1, 2, 5, 3, 4};
    QTest::newRow("a number with blanks or a sign is a number")
        << 3 << QStringList{QStringLiteral(" 8 "), QStringLiteral("+9"), QStringLiteral("7")}
        << QList<int>{3, 1, 2} << QList<int>{2, 1, 3};
    // Ascending gives 2, 10, then the empty text, "?" and "abc". Descending reverses each group by
    // itself: 10, 2, then "abc", "?" and the empty text.
    QTest::newRow("texts that are no number after all numbers, both ways")
        << 4 << QStringList{QStringLiteral("abc"), QStringLiteral("10"), QString(), QStringLiteral("2"),
                            QStringLiteral("?")}
        << QList<int>{4, 2, 3, 5, 1} << QList<int>{2, 4, 1, 5, 3};
    // 5 and 5.0 are equal in value though their texts differ. Descending therefore gives rows 1,
    // 3, 4, 2, where a plain reversal would give 4, 3, 1, 2.
    QTest::newRow("equal values keep the file's order, both ways")
        << 5 << QStringList{QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("5.0"), QStringLiteral("5")}
        << QList<int>{2, 1, 3, 4} << QList<int>{1, 3, 4, 2};
    QTest::newRow("equal names keep the file's order")
        << 0 << QStringList{QStringLiteral("별"), QStringLiteral("가"), QStringLiteral("별")}
        << QList<int>{2, 1, 3} << QList<int>{1, 3, 2};
}

void TestRosterSortModel::orders()
{
    QFETCH(int, column);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, ascending);
    QFETCH(QList<int>, descending);

    Sorted s(rosterWith(column, texts));
    QCOMPARE(listedRows(s.sorted), fileOrder(int(texts.size())));
    s.sorted.sort(column, Qt::AscendingOrder);
    QCOMPARE(listedRows(s.sorted), ascending);
    s.sorted.sort(column, Qt::DescendingOrder);
    QCOMPARE(listedRows(s.sorted), descending);
    // Column -1 ends the sorting and gives back the table's order, even straight after a
    // descending sort.
    s.sorted.sort(-1, Qt::AscendingOrder);
    QCOMPARE(listedRows(s.sorted), fileOrder(int(texts.size())));
    // The table never moved.
    for (qsizetype n = 1; n <= texts.size(); ++n)
        QCOMPARE(s.table.field(n, column + 1), texts.at(n - 1));
}

// A row saved while sorted goes to its place; a row added goes to the end of
// the table and to its place in the list; a row removed leaves the others.
void TestRosterSortModel::changesWhileSorted()
{
    Sorted s(rosterWith(2, {QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("20")}));
    s.sorted.sort(2, Qt::AscendingOrder);
    QCOMPARE(listedRows(s.sorted), (QList<int>{2, 3, 1}));

    // A copy of row 2, so changing it does nothing to the table until setRecord(). The stats
    // become 30, 40, 20, which lists rows 3, 1, 2.
    IdolRecord record = s.table.row(2);
    record.vocal = QStringLiteral("40");
    s.model.setRecord(2, record);
    QCOMPARE(listedRows(s.sorted), (QList<int>{3, 1, 2}));

    record.vocal = QStringLiteral("15");
    QCOMPARE(s.model.appendRecord(record), 4);
    QCOMPARE(s.table.field(4, 3), QStringLiteral("15"));
    QCOMPARE(listedRows(s.sorted), (QList<int>{4, 3, 1, 2}));

    // Removing row 3 moves the appended row from 4 to 3. The stats left are 30, 40, 15, so the
    // same numbers as before now stand for other records.
    s.model.removeRecord(3);
    QCOMPARE(listedRows(s.sorted), (QList<int>{3, 1, 2}));
    QCOMPARE(s.sorted.index(0, 2).data().toString(), QStringLiteral("15"));

    // The stored row must be taken before the removal, which leaves nothing to copy. The revision
    // is read afresh for each call, because the removal comes between them.
    const IdolTable::StoredRow stored = s.model.storedRow(1);
    s.model.removeRecord(1, s.table.revision());
    QCOMPARE(listedRows(s.sorted), (QList<int>{2, 1}));
    s.model.insertStoredRow(1, stored, s.table.revision());
    QCOMPARE(listedRows(s.sorted), (QList<int>{3, 1, 2}));

    s.sorted.sort(-1);
    QCOMPARE(listedRows(s.sorted), fileOrder(3));

    // A column sorted before sees the changes made since.
    s.sorted.sort(0);
    // The appended record was copied from row 2 and shares its name, r2c1, so this tie keeps the
    // table's order.
    QCOMPARE(listedRows(s.sorted), fileOrder(3));
    // Sorting moves to another column before the names change, so an order kept from the earlier
    // name sort would be out of date. After the edit and removal the names are r2c1 and r0, which
    // must list as rows 2, 1.
    s.sorted.sort(2);
    record = s.table.row(3);
    record.name = QStringLiteral("r0");
    s.model.setRecord(3, record);
    s.model.removeRecord(1);
    s.sorted.sort(0);
    QCOMPARE(listedRows(s.sorted), (QList<int>{2, 1}));
}

void TestRosterSortModel::unsortedIsTheFileOrder()
{
    Sorted s(rosterWith(0, {QStringLiteral("다"), QStringLiteral("가"), QStringLiteral("나")}));
    IdolRecord record;
    record.name = QStringLiteral("라");
    s.model.appendRecord(record);
    s.model.removeRecord(1);
    // Row numbers alone would pass with the wrong records behind them, so the last name is checked
    // too: 가, 나, 라 remain.
    QCOMPARE(listedRows(s.sorted), fileOrder(3));
    QCOMPARE(s.sorted.index(2, 0).data().toString(), QStringLiteral("라"));
}

void TestRosterSortModel::rowHeaderSaysThePlaceShown_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::newRow("the file's order") << -1 << Qt::AscendingOrder;
    QTest::newRow("names in order") << 0 << Qt::AscendingOrder;
    QTest::newRow("names reversed") << 0 << Qt::DescendingOrder;
}

// A reader asking where the keyboard is hears the row's place as the list
// shows it, whatever the file's order.
void TestRosterSortModel::rowHeaderSaysThePlaceShown()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    Sorted s(rosterWith(0, {QStringLiteral("다"), QStringLiteral("가"), QStringLiteral("나")}));
    s.sorted.sort(column, order);
    for (int r = 0; r < 3; ++r) {
        const QString place = QStringLiteral("3명 중 %1번째").arg(r + 1);
        QCOMPARE(s.sorted.headerData(r, Qt::Vertical, Qt::AccessibleTextRole).toString(), place);
        // The plain model gives the same text for the same row number, so the proxy must not map
        // the row first. With names ascending, the top row is table row 2, yet it must be
        // announced as first of three.
        QCOMPARE(s.model.headerData(r, Qt::Vertical, Qt::AccessibleTextRole).toString(), place);
    }
    s.model.removeRecord(1);
    // The total and the place both follow the removal, and a row past the new end has no text.
    QCOMPARE(s.sorted.headerData(1, Qt::Vertical, Qt::AccessibleTextRole).toString(), QStringLiteral("2명 중 2번째"));
    QVERIFY(s.sorted.headerData(2, Qt::Vertical, Qt::AccessibleTextRole).toString().isEmpty());
}

QTEST_MAIN(TestRosterSortModel)
#include "tst_rostersortmodel.moc"
