// The particle after a name follows the sound the name ends with, as a
// Korean reader says it.

#include "hangulparticle.h"

#include <QObject>
#include <QString>
#include <QTest>

using HangulParticle::Particle;

// The test table stores its cells by meta type, so the particle has to be one before
// addColumn<Particle>() and QFETCH can carry it. The macro specialises a template and must stand
// at global scope, hence the qualified name.
Q_DECLARE_METATYPE(HangulParticle::Particle)

class TestHangulParticle : public QObject
{
    Q_OBJECT

private slots:
    void after_data();
    void after();
};

void TestHangulParticle::after_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<Particle>("particle");
    QTest::addColumn<QString>("expected");

    // Hangul: the final consonant of the last syllable decides.
    QTest::newRow("syllable without final takes 를") << QStringLiteral("폴더") << Particle::EulReul << QStringLiteral("를");
    // 명단 ends in 단, closed by ㄴ, and takes 을; 폴더 above ends in the open 더 and takes 를.
    QTest::newRow("syllable with final takes 을") << QStringLiteral("명단") << Particle::EulReul << QStringLiteral("을");
    QTest::newRow("syllable without final takes 가") << QStringLiteral("아이돌 하나") << Particle::IGa << QStringLiteral("가");
    // The end of the word decides: the Latin letters in front of 창 have no say, and its final ㅇ
    // calls for 이.
    QTest::newRow("syllable with final takes 이") << QStringLiteral("StarLoom 창") << Particle::IGa << QStringLiteral("이");
    QTest::newRow("syllable without final takes 는") << QStringLiteral("가수") << Particle::EunNeun << QStringLiteral("는");
    QTest::newRow("syllable with final takes 은") << QStringLiteral("연극") << Particle::EunNeun << QStringLiteral("은");
    QTest::newRow("syllable without final takes 와") << QStringLiteral("댄스") << Particle::WaGwa << QStringLiteral("와");
    // 와/과 runs against the other pairs: here the form that starts with a consonant follows a
    // final, so 능력, closed by ㄱ, takes 과.
    QTest::newRow("syllable with final takes 과") << QStringLiteral("능력") << Particle::WaGwa << QStringLiteral("과");
    QTest::newRow("syllable without final takes 로") << QStringLiteral("보컬 파트") << Particle::EuroRo << QStringLiteral("로");
    QTest::newRow("syllable with final takes 으로") << QStringLiteral("스피치 연습") << Particle::EuroRo << QStringLiteral("으로");
    // The two ends of the syllable block, U+D7A3 and U+AC00. Unicode lays the block out in runs of
    // 28 finals: 힣 is number 11171, and 11171 % 28 = 27, a final; 가 below is number 0, which
    // leaves 0, no final.
    QTest::newRow("last syllable of the range") << QStringLiteral("힣") << Particle::EulReul << QStringLiteral("을");
    QTest::newRow("first syllable of the range") << QStringLiteral("가") << Particle::EulReul << QStringLiteral("를");
    // Single jamo lie outside the syllable block, so the count by 28 cannot tell how they end;
    // their name does. ㅋ is 키읔, closed by ㄱ.
    QTest::newRow("lone consonant jamo is named with a final") << QStringLiteral("ㅋ") << Particle::IGa << QStringLiteral("이");
    QTest::newRow("lone vowel jamo ends in itself") << QStringLiteral("ㅏ") << Particle::IGa << QStringLiteral("가");

    // ㄹ is a final for every particle but 으로/로, which it takes as 로.
    QTest::newRow("ㄹ final takes 로") << QStringLiteral("파일") << Particle::EuroRo << QStringLiteral("로");
    // The same word as in the row above, so the two rows differ in the particle alone: ㄹ counts as
    // a final for 을 and not for 로.
    QTest::newRow("ㄹ final takes 을") << QStringLiteral("파일") << Particle::EulReul << QStringLiteral("을");
    QTest::newRow("ㄹ final takes 이") << QStringLiteral("아이돌") << Particle::IGa << QStringLiteral("이");
    QTest::newRow("ㄹ final takes 과") << QStringLiteral("서울") << Particle::WaGwa << QStringLiteral("과");

    // Latin letters by their Korean names.
    QTest::newRow("wayland ends in 디") << QStringLiteral("wayland") << Particle::EulReul << QStringLiteral("를");
    // The last letter is spelled out, not the word: b is 비, which is open, so 를.
    QTest::newRow("xcb ends in 비") << QStringLiteral("xcb") << Particle::EulReul << QStringLiteral("를");
    QTest::newRow("eglfs ends in 에스") << QStringLiteral("eglfs") << Particle::IGa << QStringLiteral("가");
    QTest::newRow("offscreen ends in 엔") << QStringLiteral("offscreen") << Particle::EulReul << QStringLiteral("을");
    QTest::newRow("minimal ends in 엘") << QStringLiteral("minimal") << Particle::EulReul << QStringLiteral("을");
    // 엘 ends in ㄹ, so a letter's name falls under the same exception as 파일: 을 after minimal, yet 로
    // here.
    QTest::newRow("엘 takes 로") << QStringLiteral("wayland-egl") << Particle::EuroRo << QStringLiteral("로");
    QTest::newRow("알 takes 로") << QStringLiteral("XR") << Particle::EuroRo << QStringLiteral("로");
    // 엠 ends in ㅁ, a final other than ㄹ, so 으로 stays whole.
    QTest::newRow("엠 takes 으로") << QStringLiteral("StarLoom") << Particle::EuroRo << QStringLiteral("으로");
    QTest::newRow("capital letter as its small one") << QStringLiteral("VNC") << Particle::EunNeun << QStringLiteral("는");

    // Digits by their Korean names: 영 일 이 삼 사 오 육 칠 팔 구.
    QTest::newRow("0 영 takes 을") << QStringLiteral("0") << Particle::EulReul << QStringLiteral("을");
    QTest::newRow("1 일 takes 을") << QStringLiteral("1") << Particle::EulReul << QStringLiteral("을");
    // 일 ends in ㄹ, so 1 takes 을 in the row above and 로 here.
    QTest::newRow("1 일 takes 로") << QStringLiteral("1") << Particle::EuroRo << QStringLiteral("로");
    QTest::newRow("2 이 takes 를") << QStringLiteral("2") << Particle::EulReul << QStringLiteral("를");
    QTest::newRow("3 삼 takes 이") << QStringLiteral("3") << Particle::IGa << QStringLiteral("이");
    QTest::newRow("4 사 takes 가") << QStringLiteral("4") << Particle::IGa << QStringLiteral("가");
    QTest::newRow("5 오 takes 는") << QStringLiteral("5") << Particle::EunNeun << QStringLiteral("는");
    // 육 ends in ㄱ, so the digit at the end of the word asks for 으로.
    QTest::newRow("6 육 takes 으로") << QStringLiteral("Qt 6") << Particle::EuroRo << QStringLiteral("으로");
    QTest::newRow("7 칠 takes 로") << QStringLiteral("7") << Particle::EuroRo << QStringLiteral("로");
    QTest::newRow("8 팔 takes 과") << QStringLiteral("8") << Particle::WaGwa << QStringLiteral("과");
    QTest::newRow("9 구 takes 와") << QStringLiteral("9") << Particle::WaGwa << QStringLiteral("와");

    // What closes a word is passed over; what cannot be said keeps both forms.
    QTest::newRow("closing parenthesis passed over") << QStringLiteral("(U+1F600)") << Particle::EunNeun << QStringLiteral("은");
    // The quote is skipped and the b before it decides, giving what the bare word xcb takes.
    QTest::newRow("closing quote passed over") << QStringLiteral("\"xcb\"") << Particle::EulReul << QStringLiteral("를");
    QTest::newRow("empty word keeps both forms") << QString() << Particle::EulReul << QStringLiteral("을(를)");
    QTest::newRow("symbols only keep both forms") << QStringLiteral("?!") << Particle::IGa << QStringLiteral("이(가)");
    QTest::newRow("Chinese character keeps both forms") << QStringLiteral("星") << Particle::EunNeun << QStringLiteral("은(는)");
    // é is not taken for e, whose name 이 would give 와 alone.
    QTest::newRow("accented letter keeps both forms") << QStringLiteral("café") << Particle::WaGwa << QStringLiteral("와(과)");
    // Here the brackets hold the optional 으 and come first, since 로 is common to both forms.
    QTest::newRow("unknown sound before 로 keeps both forms") << QStringLiteral("★") << Particle::EuroRo << QStringLiteral("(으)로");
}

// Runs once per row of after_data(), which QtTest pairs with it by name.
void TestHangulParticle::after()
{
    QFETCH(QString, word);
    QFETCH(Particle, particle);
    QFETCH(QString, expected);
    QCOMPARE(HangulParticle::after(word, particle), expected);
}

// Makes no application object: the test works on strings alone and needs neither an event loop nor
// a window.
QTEST_APPLESS_MAIN(TestHangulParticle)
#include "tst_hangulparticle.moc"
