#ifndef CODEPAGE949_H
#define CODEPAGE949_H

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

// Microsoft's code page 949 (Unified Hangul Code), the encoding of the record
// files, on every system whatever its locale.
//
// Decoding never loses a byte: a byte that does not start a valid character
// comes back as a private-use character (standInBase + byte - 0x80), which
// encoding turns back into that same byte. Bytes below 0x80 are always ASCII,
// so "," and line ends are never swallowed by a broken two-byte sequence.
namespace CodePage949 {

constexpr char16_t standInBase = 0xF780;

// Whether c stands for an undecodable byte rather than for a character.
constexpr bool isStandIn(QChar c)
{
    return c.unicode() >= standInBase && c.unicode() < standInBase + 0x80;
}

QString decode(QByteArrayView bytes);
void decodeAppend(QByteArrayView bytes, QString &out);

// Whether bytes decode to text, without decoding them into a copy.
bool decodesTo(QByteArrayView bytes, QStringView text);

// Whether the bytes are code page 949 throughout: every byte from 0x80 is
// part of a character, so that none of them decodes to a stand-in.
bool decodesWhole(QByteArrayView bytes);

// Writes the text of bytes to out, which has room for bytes.size() units;
// returns the number of units written.
qsizetype decodeInto(QByteArrayView bytes, char16_t *out);

// Appends the bytes of text to out. On a character the code page cannot hold,
// stops and returns its position in text; returns -1 when all went well.
qsizetype encodeAppend(QStringView text, QByteArray &out);

// Writes the bytes of text to out, which has room for 2 * text.size() bytes,
// and sets *written to their number. On a character the code page cannot hold,
// stops and returns its position in text; returns -1 when all went well.
qsizetype encodeInto(QStringView text, char *out, qsizetype *written);

// True when text is stored and read back as the very same characters.
bool roundTrips(QStringView text);

} // namespace CodePage949

#endif // CODEPAGE949_H
