// The rows of a category, kept while their table is unchanged: the fit
// table lists them again without a pass over the roster, and never lists
// rows of a table as it was before a change.

#include "categoryrows.h"
#include "recordformat.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTest>

namespace {

const QByteArray roster = "a,singer,1,2,3,4,5\r\nb,actor,1,2,3,4,5\r\nc,singer,1,2,3,4,5\r\n";

} // namespace

class TestCategoryRows : public QObject
{
    Q_OBJECT

private slots:
    void followsTheTable_data();
    void followsTheTable();
};

void TestCategoryRows::followsTheTable_data()
{
    // What happens between two questions for "singer".
    QTest::addColumn<int>("change");
    QTest::addColumn<QList<qsizetype>>("rows");
    QTest::newRow("nothing") << 0 << QList<qsizetype>{1, 3};
    QTest::newRow("another category asked for") << 1 << QList<qsizetype>{1, 3};
    QTest::newRow("an idol's category set") << 2 << QList<qsizetype>{1, 2, 3};
    QTest::newRow("an idol removed") << 3 << QList<qsizetype>{2};
    QTest::newRow("an idol appended") << 4 << QList<qsizetype>{1, 3, 4};
    QTest::newRow("another table of the same bytes") << 5 << QList<qsizetype>{1};
}

void TestCategoryRows::followsTheTable()
{
    QFETCH(int, change);
    QFETCH(QList<qsizetype>, rows);

    IdolTable table;
    RecordFormat::parse(roster, table);
    IdolTable other;
    RecordFormat::parse(roster, other);
    other.edit(3).category = QStringLiteral("actor");
    CategoryRows<IdolTable> kept;
    QCOMPARE(kept.rowsOf(table, QStringLiteral("singer")), (QList<qsizetype>{1, 3}));
    const IdolTable *asked = &table;
    switch (change) {
    case 1:
        QCOMPARE(kept.rowsOf(table, QStringLiteral("actor")), QList<qsizetype>{2});
        break;
    case 2:
        table.edit(2).category = QStringLiteral("singer");
        break;
    case 3:
        table.remove(1);
        break;
    case 4:
        table.append().category = QStringLiteral("singer");
        break;
    case 5:
        // Read from the same bytes, but with a row changed of its own.
        asked = &other;
        break;
    }
    QCOMPARE(kept.rowsOf(*asked, QStringLiteral("singer")), rows);
    QCOMPARE(kept.rowsOf(*asked, QStringLiteral("singer")), asked->rowsWith(IdolColumn::Category, QStringLiteral("singer")));
}

QTEST_GUILESS_MAIN(TestCategoryRows)

#include "tst_categoryrows.moc"
