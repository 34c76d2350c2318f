#ifndef UTF8TEXT_H
#define UTF8TEXT_H

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Record files as Linux editors write them: UTF-8, often with a byte-order
// mark. A line is read as UTF-8 only where that loses nothing: when every
// byte is part of a valid UTF-8 sequence.
namespace Utf8Text {

inline constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

bool startsWithByteOrderMark(QByteArrayView bytes);

// What UTF-8 makes of some bytes. Valid means every byte beyond ASCII
// belongs to a well-formed sequence: no overlong form, no surrogate, nothing
// past U+10FFFF.
enum class Form {
    Ascii,
    // Valid, and no sequence longer than two bytes: Latin, Greek, Cyrillic,
    // and also 345 Hangul syllables of code page 949 (0xC2-0xDF, 0x80-0xBF).
    Narrow,
    // Valid, with a sequence of three or four bytes: every Hangul syllable.
    Wide,
    Invalid,
};

Form classify(QByteArrayView bytes);

// The text of UTF-8 bytes, a U+FEFF at their start kept: a field may begin
// with one, and a field is decoded on its own.
QString decode(QByteArrayView bytes);

// Writes text as UTF-8 to out, which has room for 3 * text.size() bytes,
// and sets *written. On a lone surrogate, which UTF-8 cannot hold, stops and
// returns its position; returns -1 when all went well.
qsizetype encodeInto(QStringView text, char *out, qsizetype *written);

} // namespace Utf8Text

#endif // UTF8TEXT_H
