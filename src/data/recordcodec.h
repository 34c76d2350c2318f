#ifndef RECORDCODEC_H
#define RECORDCODEC_H

#include "codepage949.h"
#include "utf8text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

// The encoding of a record file's text, as one value a table holds: what
// its bytes say, the bytes of a text, and which characters it can store.
// Only src/data knows which encodings there are; a third one is a new kind
// here and a new case in the reader's guess.
class RecordCodec
{
public:
    enum class Kind : quint8 { CodePage949, Utf8 };

    constexpr RecordCodec() = default;
    constexpr explicit RecordCodec(Kind kind)
        : m_kind(kind)
    {
    }

    constexpr Kind kind() const { return m_kind; }

    QString decode(QByteArrayView bytes) const;
    // Whether bytes decode to text, without decoding them into a copy.
    bool decodesTo(QByteArrayView bytes, QStringView text) const;

    // The most bytes a unit of text takes.
    static constexpr qsizetype maxBytesPerUnit = 3;
    // Writes the bytes of text to out, which has room for maxBytesPerUnit
    // bytes a unit, and sets *written. On a character the encoding cannot
    // store, stops and returns its position in text; returns -1 when all
    // went well.
    qsizetype encodeInto(QStringView text, char *out, qsizetype *written) const;
    // The bytes that read back as the very text; false when there are none.
    bool encodeExactly(QStringView text, QByteArray *bytes) const;

    // Whether a file in this encoding stores the character and reads it back
    // as the same one. A line break or a "," is a question of the record
    // format, not of the encoding.
    bool canStore(char32_t character) const;
    // The same for each character of text; a lone surrogate is none.
    bool canStore(QStringView text) const;

    // Whether c, in a text decoded from a file, stands for a byte that
    // decodes to no character (U+F780-U+F7FF) rather than for a character.
    static constexpr bool isStandIn(QChar c) { return CodePage949::isStandIn(c); }

    friend constexpr bool operator==(RecordCodec a, RecordCodec b) { return a.m_kind == b.m_kind; }
    friend constexpr bool operator!=(RecordCodec a, RecordCodec b) { return a.m_kind != b.m_kind; }

private:
    Kind m_kind = Kind::CodePage949;
};

// Inline, so that every build of the record format (the fuzz target has its
// own) takes the codec with it.
inline QString RecordCodec::decode(QByteArrayView bytes) const
{
    return m_kind == Kind::Utf8 ? Utf8Text::decode(bytes) : CodePage949::decode(bytes);
}

inline bool RecordCodec::decodesTo(QByteArrayView bytes, QStringView text) const
{
    if (m_kind == Kind::Utf8)
        return Utf8Text::decode(bytes) == text;
    // A unit is one or two bytes.
    if (text.size() > bytes.size() || 2 * text.size() < bytes.size())
        return false;
    return CodePage949::decodesTo(bytes, text);
}

inline qsizetype RecordCodec::encodeInto(QStringView text, char *out, qsizetype *written) const
{
    return m_kind == Kind::Utf8 ? Utf8Text::encodeInto(text, out, written)
                                : CodePage949::encodeInto(text, out, written);
}

inline bool RecordCodec::encodeExactly(QStringView text, QByteArray *bytes) const
{
    bytes->resize(maxBytesPerUnit * text.size());
    qsizetype written = 0;
    if (encodeInto(text, bytes->data(), &written) >= 0) {
        bytes->clear();
        return false;
    }
    bytes->resize(written);
    return decode(*bytes) == text;
}

inline bool RecordCodec::canStore(char32_t character) const
{
    if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return false;
    const char32_t units[] = {character};
    return canStore(QString::fromUcs4(units, 1));
}

inline bool RecordCodec::canStore(QStringView text) const
{
    if (m_kind == Kind::CodePage949)
        return CodePage949::roundTrips(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

#endif // RECORDCODEC_H
