#ifndef RECORDFIELDVALIDATOR_H
#define RECORDFIELDVALIDATOR_H

#include "recordcodec.h"

#include <QString>
#include <QValidator>

// Accepts only what a record file stores and reads back unchanged: no ","
// (the field separator), no line break, and only characters the roster's
// encoding stores (any in UTF-8, those of the code page in code page 949);
// and no more than maxTypedLength characters, which a text box still edits
// at once. A longer field read from the file is never put to it.
//
// The stand-ins for bytes that decode to no character (U+F780-U+F7FF) are
// no characters a user means: typed or pasted they would be written as lone
// bytes that no reader takes for text. Only those the field held when it was
// read are taken, so that editing the rest of the field keeps its bytes.
class RecordFieldValidator : public QValidator
{
    Q_OBJECT
    Q_DISABLE_COPY(RecordFieldValidator)

public:
    enum class Refusal { Character, Length };

    static constexpr qsizetype maxTypedLength = 32767;

    explicit RecordFieldValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // Why the last text refused was refused.
    Refusal lastRefusal() const { return m_lastRefusal; }

    // The field as read from the file: its stand-ins, and no others, are
    // taken from now on.
    void setFileField(const QString &field);

    // The encoding of the roster the box edits; code page 949 until set.
    void setCodec(RecordCodec codec) { m_codec = codec; }

    bool isStorable(const QString &text) const;
    static QString hint(Refusal refusal = Refusal::Character);

private:
    bool standInsFromFile(const QString &text) const;

    mutable Refusal m_lastRefusal = Refusal::Character;
    RecordCodec m_codec;
    // The stand-ins of the field read, in order; mostly none.
    QString m_fileStandIns;
};

#endif // RECORDFIELDVALIDATOR_H
