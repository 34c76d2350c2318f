#ifndef FIELDTEXT_H
#define FIELDTEXT_H

#include "recordcodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A field's text as a table holds it: a field read from a file stays in the
// file's bytes and is decoded only when its text is asked for, so that a
// huge field costs nothing until it is used. A field of its own is its text.
class FieldText
{
public:
    FieldText() = default;
    explicit FieldText(const QString &text)
        : m_text(text), m_own(true)
    {
    }
    // For the table: bytes are a part of buffer, in that encoding.
    FieldText(const QByteArray &buffer, QByteArrayView bytes, RecordCodec codec)
        : m_buffer(buffer), m_begin(bytes.data() - buffer.constData()), m_size(bytes.size()), m_codec(codec)
    {
    }

    bool isNull() const { return !m_own && m_buffer.isNull(); }
    QString text() const { return m_own ? m_text : m_codec.decode(bytes()); }
    // At least the first units of the text, and more where that is cheaper;
    // the text whole when it is shorter.
    QString textStart(qsizetype units) const
    {
        if (m_own)
            return m_text.first(qMin(units, m_text.size()));
        // A unit more than wanted: the last one wanted may be the first of a
        // pair, whose character takes four bytes in UTF-8, and is then not
        // cut in half.
        return m_codec.decode(bytes().first(qMin(m_size, RecordCodec::maxBytesPerUnit * (units + 1))));
    }
    // Whether the text is longer than units, as far as that is known without
    // decoding it: false may still be a longer one.
    bool surelyLongerThan(qsizetype units) const
    {
        return m_own ? m_text.size() > units : m_size > RecordCodec::maxBytesPerUnit * units;
    }
    // Whether both are the very same field of the very same file.
    bool sameAs(const FieldText &other) const
    {
        return !m_own && !other.m_own && !isNull() && m_buffer.constData() == other.m_buffer.constData()
            && m_begin == other.m_begin && m_size == other.m_size;
    }

private:
    QByteArrayView bytes() const { return QByteArrayView(m_buffer.constData() + m_begin, m_size); }

    QByteArray m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_size = 0;
    RecordCodec m_codec;
    QString m_text;
    bool m_own = false;
};

#endif // FIELDTEXT_H
