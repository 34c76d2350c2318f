#include "utf8text.h"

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
    int longest = 1;
    while (p != end) {
        // ASCII, eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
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
            continue;
        }
        int length = 0;
        char32_t code = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            code = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            code = b & 0x07;
        } else {
            return Form::Invalid; // a continuation byte, C0, C1 or F5 to FF
        }
        if (end - p < length)
            return Form::Invalid;
        for (int k = 1; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return Form::Invalid;
            code = code << 6 | (p[k] & 0x3F);
        }
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return Form::Invalid;
        longest = qMax(longest, length);
        p += length;
    }
    return longest == 1 ? Form::Ascii : longest == 2 ? Form::Narrow : Form::Wide;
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
            if (!QChar::isHighSurrogate(c) || p + 1 == end || !QChar::isLowSurrogate(p[1])) {
                *written = dst - out;
                return p - begin;
            }
            c = QChar::surrogateToUcs4(char16_t(c), p[1]);
            ++p;
        }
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
