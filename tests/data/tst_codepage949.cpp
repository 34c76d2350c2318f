#include "codepage949.h"
#include "cp949fromconverter.h"
#include "utf8text.h"

#include <QByteArray>
#include <QChar>
#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <QTest>

#include <cstddef>
#include <vector>

class TestCodePage949 : public QObject
{
    Q_OBJECT

private slots:
    void bytesComeBack_data();
    void bytesComeBack();
    void hangulSyllables();
    void unencodable();
    void builtInTableIsTheConverters();
    void utf8Forms_data();
    void utf8Forms();
};

void TestCodePage949::bytesComeBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("category 가수") << QByteArray("\xB0\xA1\xBC\xF6") << QStringLiteral("가수");
    QTest::newRow("extended syllable 똠") << QByteArray("\x8C\x63") << QStringLiteral("똠");
    QTest::newRow("ascii") << QByteArray("A b\t\"1\"") << QStringLiteral("A b\t\"1\"");
    QTest::newRow("lone lead byte at the end") << QByteArray("a\xB0") << (QStringLiteral("a") + QChar(0xF7B0));
    QTest::newRow("lead byte before a comma keeps the comma")
        << QByteArray("\xB0,") << (QString(QChar(0xF7B0)) + QLatin1Char(','));
    QTest::newRow("byte FF") << QByteArray("\xFF") << QString(QChar(0xF7FF));
    QTest::newRow("byte 80") << QByteArray("\x80") << QString(QChar(0xF780));
    // Without the explicit length 3, both literals would end at the NUL.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
}

void TestCodePage949::bytesComeBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(CodePage949::decode(bytes), text);
    QByteArray back;
    QCOMPARE(CodePage949::encodeAppend(text, back), qsizetype(-1));
    QCOMPARE(back, bytes);
}

void TestCodePage949::hangulSyllables()
{
    // Microsoft's table holds all 11,172 modern syllables; IBM's does not.
    QByteArray all;
    for (char16_t c = 0xAC00; c <= 0xD7A3; ++c) {
        QByteArray one;
        QVERIFY2(CodePage949::encodeAppend(QStringView(&c, 1), one) < 0, qPrintable(QString::number(c, 16)));
        QCOMPARE(one.size(), 2);
        all += one;
    }
    QCOMPARE(CodePage949::decode(all).size(), 11172);
}

void TestCodePage949::unencodable()
{
    QByteArray out("x");
    QCOMPARE(CodePage949::encodeAppend(u"ab😀", out), qsizetype(2));
    // A failure leaves the output untouched: not even the encodable "ab" before index 2 stays
    // appended.
    QCOMPARE(out, QByteArray("x"));
    QVERIFY(!CodePage949::roundTrips(u"é"));
    QVERIFY(CodePage949::roundTrips(u"가수 MC"));
}

void TestCodePage949::builtInTableIsTheConverters()
{
    // The table the program carries, against the one Qt's converter gives
    // now under the same rules: every pair in both directions.
    const std::vector<char16_t> pairs = cp949PairsFromConverter();
    if (pairs.empty())
        QSKIP("this Qt has no windows-949 converter to compare with");
    QCOMPARE(pairs.size(), size_t(126 * 190));
    const auto standIn = [](int byte) { return QChar(char16_t(CodePage949::standInBase + byte - 0x80)); };
    int characters = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        // The table is row by lead byte, 190 trails to a row. Index 9026 is 47 * 190 + 96, so lead
        // 0xB0 and trail 0xA1.
        const int lead = 0x81 + int(i / 190);
        const int trail = 0x41 + int(i % 190);
        const QByteArray pair = QByteArray(1, char(lead)) + char(trail);
        const QString expected = pairs[i] ? QString(QChar(pairs[i]))
                                          : QString(standIn(lead)) + (trail < 0x80 ? QChar(trail) : standIn(trail));
        QCOMPARE(CodePage949::decode(pair), expected);
        if (pairs[i]) {
            ++characters;
            QByteArray back;
            QCOMPARE(CodePage949::encodeAppend(expected, back), qsizetype(-1));
            QCOMPARE(back, pair);
        }
    }
    // No other character is taken for one of the code page's.
    int encodable = 0;
    // The counter is wider than char16_t, which would wrap at 0xFFFF and never end the loop.
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        const char16_t unit = char16_t(c);
        if (QChar::isSurrogate(unit) || (unit >= CodePage949::standInBase && unit < CodePage949::standInBase + 0x80))
            continue;
        QByteArray bytes;
        encodable += CodePage949::encodeAppend(QStringView(&unit, 1), bytes) < 0 ? 1 : 0;
    }
    // Each table character gave back its own pair above, so none was counted twice, and equal
    // totals leave no room for extras.
    QCOMPARE(encodable, characters);
}

QTEST_GUILESS_MAIN(TestCodePage949)
void TestCodePage949::utf8Forms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("form");

    using Form = Utf8Text::Form;
    QTest::newRow("nothing") << QByteArray() << int(Form::Ascii);
    QTest::newRow("ASCII") << QByteArray("Ann,MC,1,2,3,4,5\r\n") << int(Form::Ascii);
    // The literal is split because the hex escape would otherwise take the following "e" as
    // another digit.
    QTest::newRow("two-byte sequences only") << QByteArray("Ren\xC3\xA9" "e,\xD0\x96") << int(Form::Narrow);
    QTest::newRow("code page 949 look-alike syllables") << QByteArray("\xC8\xAB\xC3\xA4") << int(Form::Narrow);
    QTest::newRow("Hangul in UTF-8") << QStringLiteral("하늘,가수").toUtf8() << int(Form::Wide);
    QTest::newRow("four-byte sequence") << QByteArray("\xF0\x9F\x8C\x9F") << int(Form::Wide);
    QTest::newRow("U+FFFD itself is valid") << QByteArray("\xEF\xBF\xBD") << int(Form::Wide);
    QTest::newRow("Hangul in code page 949") << QByteArray("\xC7\xCF\xB4\xC3") << int(Form::Invalid);
    QTest::newRow("lone continuation byte") << QByteArray("a\x80") << int(Form::Invalid);
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\x80") << int(Form::Invalid);
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x9F\xBF") << int(Form::Invalid);
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << int(Form::Invalid);
    QTest::newRow("overlong four bytes") << QByteArray("\xF0\x8F\xBF\xBF") << int(Form::Invalid);
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << int(Form::Invalid);
    QTest::newRow("F5 and above") << QByteArray("\xF5\x80\x80\x80") << int(Form::Invalid);
    // Six bytes lose their last, so the second syllable lacks its final continuation byte.
    QTest::newRow("cut at the end") << QStringLiteral("하늘").toUtf8().chopped(1) << int(Form::Invalid);
    QTest::newRow("valid, then broken after eight ASCII bytes")
        << QStringLiteral("하늘").toUtf8() + QByteArray("abcdefgh\xFF") << int(Form::Invalid);
}

void TestCodePage949::utf8Forms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, form);
    QCOMPARE(int(Utf8Text::classify(bytes)), form);
    // Qt's decoder agrees on what is valid.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // decode() returns a lazy proxy; storing it in a QString runs the conversion, which hasError()
    // below depends on. Being stateless, the decoder reports a sequence cut at the end instead of
    // holding it for a next call.
    const QString text = decoder.decode(bytes);
    QCOMPARE(decoder.hasError(), form == int(Utf8Text::Form::Invalid));
}

#include "tst_codepage949.moc"
