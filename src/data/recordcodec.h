#ifndef RECORDCODEC_H
#define RECORDCODEC_H

#include <QByteArray>
#include <QByteArrayView>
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

    friend constexpr bool operator==(RecordCodec a, RecordCodec b) { return a.m_kind == b.m_kind; }
    friend constexpr bool operator!=(RecordCodec a, RecordCodec b) { return a.m_kind != b.m_kind; }

private:
    Kind m_kind = Kind::CodePage949;
};

#endif // RECORDCODEC_H
