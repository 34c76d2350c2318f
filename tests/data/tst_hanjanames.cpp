// Every two-character name of a hanja and a Hangul syllable, in an MC row of
// a code page 949 roster: some of them are valid UTF-8 too (祗예 is F2 B4 BF
// B9), and each must read as the name it is, in a file of one encoding.

#include "codepage949.h"
#include "recordformat.h"
#include "recordtable.h"
#include "utf8text.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QTest>

namespace {

// The hanja of code page 949, rows 0xCA to 0xFD of KS X 1001, as their bytes.
QList<QByteArray> hanjaBytes()
{
    QList<QByteArray> all;
    for (int lead = 0xCA; lead <= 0xFD; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
            all.append(QByteArray(1, char(lead)) + char(trail));
    }
    return all;
}

} // namespace

class TestHanjaNames : public QObject
{
    Q_OBJECT

private slots:
    void everyHanjaBeforeEverySyllable();
};

void TestHanjaNames::everyHanjaBeforeEverySyllable()
{
    const QList<QByteArray> hanja = hanjaBytes();
    QCOMPARE(hanja.size(), 4888);
    constexpr int syllables = 0xD7A3 - 0xAC00 + 1;
    QList<QByteArray> syllableBytes;
    for (char16_t c = 0xAC00; c <= 0xD7A3; ++c) {
        QByteArray bytes;
        QCOMPARE(CodePage949::encodeAppend(QStringView(&c, 1), bytes), qsizetype(-1));
        syllableBytes.append(bytes);
    }

    // One roster for each hanja: a singer's row first, then the hanja
    // before each syllable in turn, in MC rows.
    const QByteArray singer = "\xB1\xE8\xBF\xB9\xC1\xF6,\xB0\xA1\xBC\xF6,1,2,3,4,5\r\n"; // 김예지,가수
    const QByteArray mcRow = ",MC,10,20,30,40,50\r\n";
    qsizetype wrong = 0;
    qsizetype wrongCommon = 0;
    qsizetype mixedFiles = 0;
    qsizetype validUtf8 = 0;
    QString expected(2, QChar());
    QByteArray bytes;
    for (const QByteArray &h : hanja) {
        const QString hanjaText = CodePage949::decode(h);
        QCOMPARE(hanjaText.size(), 1);
        QCOMPARE(hanjaText.at(0).script(), QChar::Script_Han);
        bytes = singer;
        for (const QByteArray &s : syllableBytes) {
            bytes += h + s + mcRow;
            validUtf8 += Utf8Text::classify(h + s) != Utf8Text::Form::Invalid;
        }
        IdolTable table;
        RecordFormat::parse(bytes, table);
        QCOMPARE(table.count(), qsizetype(syllables + 1));
        mixedFiles += table.mixesEncodings() || table.isUtf8();
        expected[0] = hanjaText.at(0);
        for (int k = 0; k < syllables; ++k) {
            expected[1] = QChar(char16_t(0xAC00 + k));
            if (table.field(k + 2, IdolColumn::Name) != expected) {
                ++wrong;
                wrongCommon += quint8(syllableBytes[k][0]) >= 0xB0 && quint8(syllableBytes[k][1]) >= 0xA1;
            }
        }
    }
    qInfo("%lld of %lld names are valid UTF-8; %lld read wrong, %lld of them with one of the 2,350 syllables of "
          "KS X 1001; %lld rosters taken for UTF-8 or both",
          qlonglong(validUtf8), qlonglong(hanja.size()) * syllables, qlonglong(wrong), qlonglong(wrongCommon),
          qlonglong(mixedFiles));
    QCOMPARE(wrong, qsizetype(0));
    QCOMPARE(mixedFiles, qsizetype(0));
}

QTEST_GUILESS_MAIN(TestHanjaNames)
#include "tst_hanjanames.moc"
