#include "hangulparticle.h"

namespace HangulParticle {

namespace {

enum class Ending { Vowel, Consonant, Rieul, Unknown };

constexpr char16_t firstSyllable = 0xAC00;
constexpr char16_t lastSyllable = 0xD7A3;
constexpr int finalsPerSyllable = 28;
constexpr int rieulFinal = 8;

// The Korean names of the Latin letters, by what ends them: 엘 and 알 in ㄹ,
// 엠 and 엔 in another consonant, every other name in a vowel (에프, 에이치,
// 더블유, 엑스...).
Ending latinEnding(char16_t lower)
{
    switch (lower) {
    case u'l':
    case u'r':
        return Ending::Rieul;
    case u'm':
    case u'n':
        return Ending::Consonant;
    default:
        return Ending::Vowel;
    }
}

// 영 일 이 삼 사 오 육 칠 팔 구
Ending digitEnding(char16_t digit)
{
    static constexpr Ending endings[10] = {
        Ending::Consonant, Ending::Rieul, Ending::Vowel, Ending::Consonant, Ending::Vowel,
        Ending::Vowel,     Ending::Consonant, Ending::Rieul, Ending::Rieul, Ending::Vowel,
    };
    return endings[digit - u'0'];
}

Ending endingOf(QStringView word)
{
    qsizetype at = word.size();
    while (at > 0 && !word.at(at - 1).isLetterOrNumber())
        --at;
    if (at == 0)
        return Ending::Unknown;
    const char16_t c = word.at(at - 1).unicode();
    if (c >= firstSyllable && c <= lastSyllable) {
        const int final = (c - firstSyllable) % finalsPerSyllable;
        return final == 0 ? Ending::Vowel : final == rieulFinal ? Ending::Rieul : Ending::Consonant;
    }
    // A lone jamo as written in a name: every consonant's name ends in a
    // consonant (기역, 리을, 키읔), a vowel is said as itself.
    if (c >= 0x3131 && c <= 0x314E)
        return c == 0x3139 ? Ending::Rieul : Ending::Consonant;
    if (c >= 0x314F && c <= 0x3163)
        return Ending::Vowel;
    if (c >= u'0' && c <= u'9')
        return digitEnding(c);
    if (c >= u'A' && c <= u'Z')
        return latinEnding(char16_t(c - u'A' + u'a'));
    if (c >= u'a' && c <= u'z')
        return latinEnding(c);
    return Ending::Unknown;
}

struct Forms
{
    const char16_t *afterConsonant;
    const char16_t *afterVowel;
    const char16_t *unknown;
};

Forms formsOf(Particle particle)
{
    switch (particle) {
    case Particle::EulReul:
        return {u"을", u"를", u"을(를)"};
    case Particle::IGa:
        return {u"이", u"가", u"이(가)"};
    case Particle::EunNeun:
        return {u"은", u"는", u"은(는)"};
    case Particle::WaGwa:
        return {u"과", u"와", u"와(과)"};
    case Particle::EuroRo:
        return {u"으로", u"로", u"(으)로"};
    }
    return {u"", u"", u""};
}

} // namespace

QString after(QStringView word, Particle particle)
{
    const Forms forms = formsOf(particle);
    switch (endingOf(word)) {
    case Ending::Consonant:
        return QString::fromUtf16(forms.afterConsonant);
    case Ending::Rieul:
        // ㄹ takes 로 as a vowel does (서울로, 파일로); every other particle
        // treats it as the consonant it is.
        return QString::fromUtf16(particle == Particle::EuroRo ? forms.afterVowel : forms.afterConsonant);
    case Ending::Vowel:
        return QString::fromUtf16(forms.afterVowel);
    case Ending::Unknown:
        break;
    }
    return QString::fromUtf16(forms.unknown);
}

} // namespace HangulParticle
