// The codec a table holds: what each encoding stores, and that a text it
// stores comes back from its bytes as the very same text.

#include "recordcodec.h"

#include <QByteArray>
#include <QChar>
#include <QObject>
#include <QString>
#include <QTest>

// Lets the enum be a column of the test table, whose cells are stored and fetched by their meta
// type.
Q_DECLARE_METATYPE(RecordCodec::Kind)

class TestRecordCodec : public QObject
{
    Q_OBJECT

private slots:
    void storesAndReadsBack_data();
    void storesAndReadsBack();
};

void TestRecordCodec::storesAndReadsBack_data()
{
    QTest::addColumn<RecordCodec::Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // empty: the encoding cannot store the text

    using Kind = RecordCodec::Kind;
    QTest::newRow("code page 949: Hangul") << Kind::CodePage949 << QStringLiteral("한글") << QByteArray("\xC7\xD1\xB1\xDB");
    QTest::newRow("code page 949: ASCII") << Kind::CodePage949 << QStringLiteral("MC 9") << QByteArray("MC 9");
    QTest::newRow("code page 949: an emoji") << Kind::CodePage949 << QStringLiteral("\U0001F600") << QByteArray();
    QTest::newRow("code page 949: e with acute") << Kind::CodePage949 << QStringLiteral("é") << QByteArray();
    QTest::newRow("utf-8: Hangul") << Kind::Utf8 << QStringLiteral("한글") << QByteArray("\xED\x95\x9C\xEA\xB8\x80");
    QTest::newRow("utf-8: e with acute") << Kind::Utf8 << QStringLiteral("é") << QByteArray("\xC3\xA9");
    QTest::newRow("utf-8: an emoji") << Kind::Utf8 << QStringLiteral("\U0001F31F") << QByteArray("\xF0\x9F\x8C\x9F");
    // Beyond U+FFFF: two UTF-16 units in the QString, four bytes in UTF-8.
    QTest::newRow("utf-8: a rare hanja") << Kind::Utf8 << QStringLiteral("\U00020000") << QByteArray("\xF0\xA0\x80\x80");
    QTest::newRow("utf-8: the last character") << Kind::Utf8 << QStringLiteral("\U0010FFFF")
                                               << QByteArray("\xF4\x8F\xBF\xBF");
    // A QString can hold half of a surrogate pair, but UTF-8 has no form for it.
    QTest::newRow("utf-8: a lone surrogate") << Kind::Utf8 << QString(QChar(0xD800)) << QByteArray();
}

// Asks the codec the same question in several ways, by text, by character and by encoding, and the
// answers must agree. Then the expected bytes are decoded again.
void TestRecordCodec::storesAndReadsBack()
{
    QFETCH(RecordCodec::Kind, kind);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    const RecordCodec codec(kind);
    // Empty bytes in a row mean that the text cannot be stored, so an empty text cannot be tested
    // through this table.
    const bool stores = !bytes.isEmpty();
    QCOMPARE(codec.canStore(text), stores);
    // The text is one character: a lone surrogate is one too, and no
    // character that UTF-8 stores.
    const char32_t character = text.size() == 1 ? char32_t(text.at(0).unicode()) : char32_t(text.toUcs4().first());
    // Counts characters, not UTF-16 units: an emoji has two units and is checked here, while 한글
    // has two characters and is passed over.
    if (text.toUcs4().size() == 1)
        QCOMPARE(codec.canStore(character), stores);

    QByteArray encoded;
    QCOMPARE(codec.encodeExactly(text, &encoded), stores);
    // A text that cannot be stored has no bytes to read back.
    if (!stores)
        return;
    QCOMPARE(encoded, bytes);
    QCOMPARE(codec.decode(bytes), text);
    QVERIFY(codec.decodesTo(bytes, text));
    // One character more must not match, which a comparison that stops at the end of the bytes
    // would let through.
    QVERIFY(!codec.decodesTo(bytes, text + u'x'));
}

QTEST_GUILESS_MAIN(TestRecordCodec)
#include "tst_recordcodec.moc"
