/*
 * Checks whether bytes are valid UTF-8, and converts between UTF-8 and UTF-16. classify() walks
 * the bytes once and gives up at the first malformed sequence; decode() leaves the work to Qt;
 * encodeInto() fills a buffer the caller owns and stops at the first lone surrogate. They share no
 * state, so each can be called on its own.
 */
#include "utf8text.h"

#include <QChar>
#include <QStringDecoder>

#include <cstring>

namespace Utf8Text {

bool startsWithByteOrderMark(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView(byteOrderMark, 3));
}

Form classify(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const quint8 *>(bytes.data());
    const auto *const end = p + bytes.size();
    const auto continues = [](quint8 b) { return (b & 0xC0) == 0x80; };
    bool narrow = false;
    bool wide = false;
    while (p != end) {
        // ASCII, eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            // Copied out because p need not be aligned for a quint64. The mask picks the top bit
            // of each byte, so the byte order does not matter; a word with any such bit set goes
            // to the single steps below.
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const quint8 b = *p;
        if (b < 0x80) {
            ++p;
        } else if (b < 0xC2) {
            return Form::Invalid; // a continuation byte, or the overlong C0 and C1
        } else if (b < 0xE0) {
            // The length is tested first, so that a sequence cut off by the end is Invalid and
            // nothing past the end is read.
            if (end - p < 2 || !continues(p[1]))
                return Form::Invalid;
            narrow = true;
            p += 2;
        } else if (b < 0xF0) {
            // Hangul is here: a run of three-byte sequences, most of a
            // Korean file beyond ASCII.
            if (end - p < 3 || !continues(p[1]) || !continues(p[2]))
                return Form::Invalid;
            // Overlong forms below U+0800, and the surrogates.
            if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] > 0x9F))
                return Form::Invalid;
            wide = true;
            p += 3;
        } else if (b < 0xF5) {
            if (end - p < 4 || !continues(p[1]) || !continues(p[2]) || !continues(p[3]))
                return Form::Invalid;
            // Overlong forms below U+10000, and what lies past U+10FFFF.
            if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F))
                return Form::Invalid;
            wide = true;
            p += 4;
        } else {
            return Form::Invalid;
        }
    }
    // One longer sequence outweighs any number of two-byte ones.
    return wide ? Form::Wide : narrow ? Form::Narrow : Form::Ascii;
}

QString decode(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

qsizetype encodeInto(QStringView text, char *out, qsizetype *written)
{
    char *dst = out;
    const char16_t *const begin = text.utf16();
    const char16_t *const end = begin + text.size();
    for (const char16_t *p = begin; p != end; ++p) {
        char32_t c = *p;
        if (c < 0x80) {
            *dst++ = char(c);
            continue;
        }
        if (QChar::isSurrogate(c)) {
            // On this exit *written counts the bytes before the surrogate, while the position
            // returned counts UTF-16 units.
            if (!QChar::isHighSurrogate(c) || p + 1 == end || !QChar::isLowSurrogate(p[1])) {
                *written = dst - out;
                return p - begin;
            }
            c = QChar::surrogateToUcs4(char16_t(c), p[1]);
            ++p;
        }
        // U+AC00 becomes EA B0 80, three bytes for one unit; a surrogate pair becomes four bytes
        // for two units, so 3 * text.size() is enough.
        if (c < 0x800) {
            *dst++ = char(0xC0 | c >> 6);
        } else if (c < 0x10000) {
            *dst++ = char(0xE0 | c >> 12);
            *dst++ = char(0x80 | (c >> 6 & 0x3F));
        } else {
            *dst++ = char(0xF0 | c >> 18);
            *dst++ = char(0x80 | (c >> 12 & 0x3F));
            *dst++ = char(0x80 | (c >> 6 & 0x3F));
        }
        *dst++ = char(0x80 | (c & 0x3F)); // the last byte of every form
    }
    *written = dst - out;
    return -1;
}

} // namespace Utf8Text
