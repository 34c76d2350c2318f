/*
 * Sends text and bytes to the UTF-8 or the code page 949 routines by m_kind; encodeExactly builds
 * on encodeInto and decode, and a single character is checked as a text of its own.
 */
#include "recordcodec.h"

#include "codepage949.h"
#include "utf8text.h"

QString RecordCodec::decode(QByteArrayView bytes) const
{
    return m_kind == Kind::Utf8 ? Utf8Text::decode(bytes) : CodePage949::decode(bytes);
}

bool RecordCodec::decodesTo(QByteArrayView bytes, QStringView text) const
{
    if (m_kind == Kind::Utf8)
        return Utf8Text::decode(bytes) == text;
    // A unit is one or two bytes.
    if (text.size() > bytes.size() || 2 * text.size() < bytes.size())
        return false;
    return CodePage949::decodesTo(bytes, text);
}

qsizetype RecordCodec::encodeInto(QStringView text, char *out, qsizetype *written) const
{
    return m_kind == Kind::Utf8 ? Utf8Text::encodeInto(text, out, written)
                                : CodePage949::encodeInto(text, out, written);
}

bool RecordCodec::encodeExactly(QStringView text, QByteArray *bytes) const
{
    // encodeInto expects room for the worst case: 4 units get 12 bytes, cut to the written size
    // afterwards.
    bytes->resize(maxBytesPerUnit * text.size());
    qsizetype written = 0;
    if (encodeInto(text, bytes->data(), &written) >= 0) {
        bytes->clear();
        return false;
    }
    bytes->resize(written);
    // Encoding without a failure is not enough, the bytes must also read back as text. When they
    // do not, they stay in *bytes, unlike above.
    return decode(*bytes) == text;
}

bool RecordCodec::canStore(char32_t character) const
{
    if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return false;
    const char32_t units[] = {character};
    return canStore(QString::fromUcs4(units, 1));
}

bool RecordCodec::canStore(QStringView text) const
{
    if (m_kind == Kind::CodePage949)
        return CodePage949::roundTrips(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A pair is one character and takes both units; a high surrogate that ends the text fails
        // below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}
