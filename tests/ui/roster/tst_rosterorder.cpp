// The roster list's sort: the order of each kind of column, reversed and
// given back, and rows changed, added and removed while the list is sorted,
// under QAbstractItemModelTester; and another table sorted the same way.

#include "idoltablemodel.h"
#include "permutationmodel.h"
#include "recordtable.h"
#include "rosterorder.h"
#include "rowranking.h"
#include "sortkey.h"
#include "tableorder.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QPair>
#include <QStandardItem>
#include <QStandardItemModel>

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// A roster whose column holds the texts given, row by row; the other fields
// tell the rows apart.
IdolTable rosterWith(int column, const QStringList &texts)
{
    IdolTable table;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        IdolRecord &record = table.append();
        for (int c = 1; c <= recordFieldCount; ++c)
            record.column(IdolColumn(c)) = QStringLiteral("r%1c%2").arg(i + 1).arg(c);
        record.column(columnAt<IdolColumn>(column)) = texts.at(i);
    }
    return table;
}

// The table's row numbers, from 1, in the list's order.
QList<int> listedRows(const TableOrder &sorted)
{
    const PermutationModel &model = *sorted.model();
    QList<int> rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << model.mapToSource(model.index(r, 0)).row() + 1;
    return rows;
}

QList<int> fileOrder(int rows)
{
    QList<int> order;
    for (int n = 1; n <= rows; ++n)
        order << n;
    return order;
}

struct Sorted
{
    explicit Sorted(IdolTable rows, bool keysOnAThread = false)
        : table(std::move(rows)), model(table), sorted(&model)
    {
        if (keysOnAThread)
            sorted.beginKeys();
        tester = std::make_unique<QAbstractItemModelTester>(sorted.model(),
                                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    IdolTable table;
    IdolTableModel model;
    RosterOrder sorted;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

class TestRosterOrder : public QObject
{
    Q_OBJECT

private slots:
    void orders_data();
    void orders();
    void changesWhileSorted();
    void rankingsFollowChanges_data();
    void rankingsFollowChanges();
    void unsortedIsTheFileOrder();
    void rowHeaderSaysThePlaceShown_data();
    void rowHeaderSaysThePlaceShown();
    void keysMadeOnAThread();
    void aChangeWhileKeysAreMadeIsSeen();
    void selectionFollowsItsRows();
    void anotherTableSorts();
    void numbersRankAsCompared_data();
    void numbersRankAsCompared();
};

void TestRosterOrder::orders_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("ascending");
    QTest::addColumn<QList<int>>("descending");

    QTest::newRow("names in Korean dictionary order")
        << 0 << QStringList{QStringLiteral("하나"), QStringLiteral("가람"), QStringLiteral("다솜"), QStringLiteral("나래"),
                            QStringLiteral("각시")}
        << QList<int>{2, 5, 4, 3, 1} << QList<int>{1, 3, 4, 5, 2};
    QTest::newRow("Latin names by letter, not by letter case")
        << 0 << QStringList{QStringLiteral("banana"), QStringLiteral("Cherry"), QStringLiteral("apple")}
        << QList<int>{3, 1, 2} << QList<int>{2, 1, 3};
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
    QTest::newRow("stats as numbers, not as text")
        << 2 << QStringList{QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("3"), QStringLiteral("-5"),
                            QStringLiteral("7.5")}
        << QList<int>{4, 3, 5, 2, 1} << QList<int>{1, 2, 5, 3, 4};
    QTest::newRow("a number with blanks or a sign is a number")
        << 3 << QStringList{QStringLiteral(" 8 "), QStringLiteral("+9"), QStringLiteral("7")}
        << QList<int>{3, 1, 2} << QList<int>{2, 1, 3};
    QTest::newRow("texts that are no number after all numbers, both ways")
        << 4 << QStringList{QStringLiteral("abc"), QStringLiteral("10"), QString(), QStringLiteral("2"),
                            QStringLiteral("?")}
        << QList<int>{4, 2, 3, 5, 1} << QList<int>{2, 4, 1, 5, 3};
    QTest::newRow("equal values keep the file's order, both ways")
        << 5 << QStringList{QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("5.0"), QStringLiteral("5")}
        << QList<int>{2, 1, 3, 4} << QList<int>{1, 3, 4, 2};
    QTest::newRow("equal names keep the file's order")
        << 0 << QStringList{QStringLiteral("별"), QStringLiteral("가"), QStringLiteral("별")}
        << QList<int>{2, 1, 3} << QList<int>{1, 3, 2};
}

void TestRosterOrder::orders()
{
    QFETCH(int, column);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, ascending);
    QFETCH(QList<int>, descending);

    // The keys made where the sort asks for them, and on a thread ahead.
    for (const bool keysOnAThread : {false, true}) {
        Sorted s(rosterWith(column, texts), keysOnAThread);
        QCOMPARE(listedRows(s.sorted), fileOrder(int(texts.size())));
        s.sorted.sort(column, Qt::AscendingOrder);
        QCOMPARE(listedRows(s.sorted), ascending);
        s.sorted.sort(column, Qt::DescendingOrder);
        QCOMPARE(listedRows(s.sorted), descending);
        s.sorted.sort(-1, Qt::AscendingOrder);
        QCOMPARE(listedRows(s.sorted), fileOrder(int(texts.size())));
        // Sorted again, from the ranking kept.
        s.sorted.sort(column, Qt::DescendingOrder);
        QCOMPARE(listedRows(s.sorted), descending);
        s.sorted.sort(column, Qt::AscendingOrder);
        QCOMPARE(listedRows(s.sorted), ascending);
        // The table never moved.
        for (qsizetype n = 1; n <= texts.size(); ++n)
            QCOMPARE(s.table.field(n, columnAt<IdolColumn>(column)), texts.at(n - 1));
    }
}

// A row saved while sorted goes to its place; a row added goes to the end of
// the table and to its place in the list; a row removed leaves the others.
void TestRosterOrder::changesWhileSorted()
{
    Sorted s(rosterWith(2, {QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("20")}));
    s.sorted.sort(2, Qt::AscendingOrder);
    QCOMPARE(listedRows(s.sorted), (QList<int>{2, 3, 1}));

    IdolRecord record = s.table.row(2);
    record.vocal = QStringLiteral("40");
    s.model.setRecord(2, record);
    QCOMPARE(listedRows(s.sorted), (QList<int>{3, 1, 2}));

    record.vocal = QStringLiteral("15");
    QCOMPARE(s.model.appendRecord(record), 4);
    QCOMPARE(s.table.field(4, IdolColumn::Vocal), QStringLiteral("15"));
    QCOMPARE(listedRows(s.sorted), (QList<int>{4, 3, 1, 2}));

    s.model.removeRecord(3);
    QCOMPARE(listedRows(s.sorted), (QList<int>{3, 1, 2}));
    QCOMPARE(s.sorted.model()->index(0, 2).data().toString(), QStringLiteral("15"));

    const IdolTable::StoredRow stored = s.model.storedRow(1);
    s.model.removeRecord(1, s.table.revision());
    QCOMPARE(listedRows(s.sorted), (QList<int>{2, 1}));
    s.model.insertStoredRow(1, stored, s.table.revision());
    QCOMPARE(listedRows(s.sorted), (QList<int>{3, 1, 2}));

    s.sorted.sort(-1);
    QCOMPARE(listedRows(s.sorted), fileOrder(3));

    // A column sorted before sees the changes made since.
    s.sorted.sort(0);
    QCOMPARE(listedRows(s.sorted), fileOrder(3));
    s.sorted.sort(2);
    record = s.table.row(3);
    record.name = QStringLiteral("r0");
    s.model.setRecord(3, record);
    s.model.removeRecord(1);
    s.sorted.sort(0);
    QCOMPARE(listedRows(s.sorted), (QList<int>{2, 1}));
}

// Every column ranked on the keys thread, then rows changed, added and
// removed while the list is in the file's order: each ranking, kept without
// its keys, gives the order a ranking made afresh on the window's thread
// gives, both ways.
void TestRosterOrder::rankingsFollowChanges_data()
{
    QTest::addColumn<QStringList>("change");

    // A change is a list of steps: "set N TEXT" (every field of row N),
    // "add TEXT", "remove N".
    QTest::newRow("a row takes the text of another") << QStringList{QStringLiteral("set 2 다솜")};
    QTest::newRow("a row leaves a run of equal texts") << QStringList{QStringLiteral("set 4 나래")};
    QTest::newRow("a number becomes a text") << QStringList{QStringLiteral("set 1 ?")};
    QTest::newRow("a text becomes a number") << QStringList{QStringLiteral("set 6 -1")};
    QTest::newRow("a Latin text among Hangul") << QStringList{QStringLiteral("set 3 apple")};
    QTest::newRow("rows arrive, equal to others") << QStringList{QStringLiteral("add 5"), QStringLiteral("add 가람")};
    QTest::newRow("the first of a run goes") << QStringList{QStringLiteral("remove 2")};
    QTest::newRow("the last row goes, then the first") << QStringList{QStringLiteral("remove 7"), QStringLiteral("remove 1")};
    QTest::newRow("changes one after another")
        << QStringList{QStringLiteral("set 3 5"), QStringLiteral("add 다솜"), QStringLiteral("remove 4"),
                       QStringLiteral("set 1 가람")};
}

void TestRosterOrder::rankingsFollowChanges()
{
    QFETCH(QStringList, change);
    // Runs of equal texts and numbers, and a text among the numbers.
    const QStringList texts = {QStringLiteral("5"), QStringLiteral("가람"), QStringLiteral("5"), QStringLiteral("가람"),
                               QStringLiteral("다솜"), QStringLiteral("Banana"), QStringLiteral("2")};
    IdolTable table;
    for (const QString &text : texts) {
        IdolRecord &record = table.append();
        for (int c = 1; c <= recordFieldCount; ++c)
            record.column(IdolColumn(c)) = text;
    }
    Sorted s(std::move(table), true);
    QTRY_VERIFY(s.sorted.keysReady());
    for (const QString &step : change) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.at(0) == QLatin1String("set")) {
            IdolRecord record;
            for (int c = 1; c <= recordFieldCount; ++c)
                record.column(IdolColumn(c)) = words.at(2);
            s.model.setRecord(words.at(1).toLongLong(), record);
        } else if (words.at(0) == QLatin1String("add")) {
            IdolRecord record;
            for (int c = 1; c <= recordFieldCount; ++c)
                record.column(IdolColumn(c)) = words.at(1);
            s.model.appendRecord(record);
        } else {
            s.model.removeRecord(words.at(1).toLongLong());
        }
    }
    RosterOrder fresh(&s.model);
    for (int column = 0; column < recordFieldCount; ++column) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            s.sorted.sort(column, order);
            fresh.sort(column, order);
            QCOMPARE(listedRows(s.sorted), listedRows(fresh));
        }
    }
}

void TestRosterOrder::unsortedIsTheFileOrder()
{
    Sorted s(rosterWith(0, {QStringLiteral("다"), QStringLiteral("가"), QStringLiteral("나")}));
    IdolRecord record;
    record.name = QStringLiteral("라");
    s.model.appendRecord(record);
    s.model.removeRecord(1);
    QCOMPARE(listedRows(s.sorted), fileOrder(3));
    QCOMPARE(s.sorted.model()->index(2, 0).data().toString(), QStringLiteral("라"));
}

void TestRosterOrder::rowHeaderSaysThePlaceShown_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::newRow("the file's order") << -1 << Qt::AscendingOrder;
    QTest::newRow("names in order") << 0 << Qt::AscendingOrder;
    QTest::newRow("names reversed") << 0 << Qt::DescendingOrder;
}

// A reader asking where the keyboard is hears the row's place as the list
// shows it, whatever the file's order.
void TestRosterOrder::rowHeaderSaysThePlaceShown()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    Sorted s(rosterWith(0, {QStringLiteral("다"), QStringLiteral("가"), QStringLiteral("나")}));
    s.sorted.sort(column, order);
    const QAbstractItemModel *list = s.sorted.model();
    for (int r = 0; r < 3; ++r) {
        const QString place = QStringLiteral("3명 중 %1번째").arg(r + 1);
        QCOMPARE(list->headerData(r, Qt::Vertical, Qt::AccessibleTextRole).toString(), place);
        QCOMPARE(s.model.headerData(r, Qt::Vertical, Qt::AccessibleTextRole).toString(), place);
    }
    s.model.removeRecord(1);
    QCOMPARE(list->headerData(1, Qt::Vertical, Qt::AccessibleTextRole).toString(), QStringLiteral("2명 중 2번째"));
    QVERIFY(list->headerData(2, Qt::Vertical, Qt::AccessibleTextRole).toString().isEmpty());
}

// Every column's keys are made on a thread; the sort then makes none.
void TestRosterOrder::keysMadeOnAThread()
{
    Sorted s(rosterWith(2, {QStringLiteral("30"), QStringLiteral("abc"), QStringLiteral("20")}), true);
    QSignalSpy made(&s.sorted, &RosterOrder::keysMade);
    QVERIFY(made.wait());
    QVERIFY(s.sorted.keysReady());
    s.sorted.sort(2);
    QCOMPARE(listedRows(s.sorted), (QList<int>{3, 1, 2}));
}

// A row saved while the thread makes the keys: the keys it made from the
// roster as it was are not used, and the sort sees the row as saved.
void TestRosterOrder::aChangeWhileKeysAreMadeIsSeen()
{
    Sorted s(rosterWith(2, {QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("20")}), true);
    IdolRecord record = s.table.row(1);
    record.vocal = QStringLiteral("5");
    s.model.setRecord(1, record);
    s.sorted.sort(2);
    QCOMPARE(listedRows(s.sorted), (QList<int>{1, 2, 3}));
    QTRY_VERIFY(s.sorted.keysReady());
    s.sorted.sort(2, Qt::DescendingOrder);
    QCOMPARE(listedRows(s.sorted), (QList<int>{3, 2, 1}));
    record.vocal = QStringLiteral("50");
    s.model.setRecord(1, record);
    QCOMPARE(listedRows(s.sorted), (QList<int>{1, 3, 2}));
}

// The selection and the current index stay on their rows through a sort,
// a change that moves a row, and the file's order again.
void TestRosterOrder::selectionFollowsItsRows()
{
    Sorted s(rosterWith(0, {QStringLiteral("다"), QStringLiteral("가"), QStringLiteral("나")}));
    QItemSelectionModel selection(s.sorted.model());
    const auto selectedRow = [&] {
        const QModelIndexList rows = selection.selectedRows();
        return rows.size() == 1 ? s.sorted.model()->mapToSource(rows.first()).row() + 1 : 0;
    };
    const QModelIndex first = s.sorted.model()->index(0, 0);
    selection.setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    s.sorted.sort(0);
    QCOMPARE(selectedRow(), 1);
    QCOMPARE(selection.currentIndex().row(), 2);
    IdolRecord record = s.table.row(1);
    record.name = QStringLiteral("갸");
    s.model.setRecord(1, record);
    QCOMPARE(listedRows(s.sorted), (QList<int>{2, 1, 3}));
    QCOMPARE(selectedRow(), 1);
    QCOMPARE(selection.currentIndex().row(), 1);
    s.sorted.sort(-1);
    QCOMPARE(selectedRow(), 1);
    QCOMPARE(selection.currentIndex().row(), 0);
}

// A table of another kind, names and numbers, sorted by the same means:
// its own model, its own keys.
void TestRosterOrder::anotherTableSorts()
{
    QStandardItemModel table(0, 2);
    const QList<QPair<QString, int>> rows = {
        {QStringLiteral("하나"), 3}, {QStringLiteral("가람"), 1}, {QStringLiteral("다솜"), 3}, {QStringLiteral("나래"), 2}};
    for (const auto &[name, score] : rows)
        table.appendRow({new QStandardItem(name), new QStandardItem(QString::number(score))});
    const SortKeyMaker maker;
    TableOrder order(&table, [&](int row, int column) {
        const QString text = table.item(row, column)->text();
        return column == 0 ? maker.text(text) : maker.number(text.toDouble());
    });
    QAbstractItemModelTester tester(order.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    order.sort(0);
    QCOMPARE(listedRows(order), (QList<int>{2, 4, 3, 1}));
    order.sort(1, Qt::DescendingOrder);
    QCOMPARE(listedRows(order), (QList<int>{1, 3, 4, 2}));
    table.appendRow({new QStandardItem(QStringLiteral("라온")), new QStandardItem(QStringLiteral("2"))});
    QCOMPARE(listedRows(order), (QList<int>{1, 3, 4, 5, 2}));
    table.removeRow(0);
    QCOMPARE(listedRows(order), (QList<int>{2, 3, 4, 1}));
    order.sort(-1);
    QCOMPARE(listedRows(order), fileOrder(4));
}

void TestRosterOrder::numbersRankAsCompared_data()
{
    QTest::addColumn<QList<double>>("numbers");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("whole numbers with ties") << QList<double>{3, 1, 3, 2, 1, 0, 3, 2};
    QTest::newRow("negatives and fractions") << QList<double>{-1.5, 2.25, -0.25, -1.5, 0.125, -7, 2.25};
    QTest::newRow("both zeros alike") << QList<double>{0.0, -0.0, 1, -0.0, 0.0, -1};
    QTest::newRow("the far ends") << QList<double>{1e300, -inf, 5e-324, -1e300, inf, -5e-324, 0, inf};
    QTest::newRow("one row") << QList<double>{4};
    QTest::newRow("every row alike") << QList<double>{-2, -2, -2, -2};
    QTest::newRow("a number that is none")
        << QList<double>{2, std::numeric_limits<double>::quiet_NaN(), 1, 2, 0};
    QList<double> many;
    for (int i = 0; i < 5000; ++i)
        many << double((i * 7919) % 263 - 131) / 4 + (i % 3 == 0 ? 1e6 : 0);
    QTest::newRow("many rows") << many;
}

// A column of numbers alone is ranked as the comparisons of its keys rank
// it, rows of equal numbers in the table's order, in both directions.
void TestRosterOrder::numbersRankAsCompared()
{
    QFETCH(QList<double>, numbers);
    const SortKeyMaker maker;
    std::vector<SortKey> keys;
    for (const double number : numbers)
        keys.push_back(maker.number(number));
    std::vector<int> byComparisons(keys.size(), 0);
    std::iota(byComparisons.begin(), byComparisons.end(), 0);
    std::stable_sort(byComparisons.begin(), byComparisons.end(), [&keys](int a, int b) {
        return SortKey::compareNumbers(keys[size_t(a)], keys[size_t(b)]) < 0;
    });
    const RowRanking ranking(keys);
    QCOMPARE(ranking.rows(Qt::AscendingOrder), byComparisons);
    // Descending: the runs of equal numbers from the last, each in the
    // table's order.
    std::vector<int> descending;
    for (size_t end = byComparisons.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0
               && SortKey::compareNumbers(keys[size_t(byComparisons[begin - 1])], keys[size_t(byComparisons[begin])]) == 0)
            --begin;
        descending.insert(descending.end(), byComparisons.begin() + long(begin), byComparisons.begin() + long(end));
        end = begin;
    }
    QCOMPARE(ranking.rows(Qt::DescendingOrder), descending);
}

QTEST_MAIN(TestRosterOrder)
#include "tst_rosterorder.moc"
