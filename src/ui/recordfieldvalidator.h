#ifndef RECORDFIELDVALIDATOR_H
#define RECORDFIELDVALIDATOR_H

#include <QValidator>

// Accepts only what a record file stores and reads back unchanged: no ","
// (the field separator), no line break, and only characters of code page 949;
// and no more than maxTypedLength characters, which a text box still edits
// at once. A longer field read from the file is never put to it.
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

    static bool isStorable(const QString &text);
    static QString hint(Refusal refusal = Refusal::Character);

private:
    mutable Refusal m_lastRefusal = Refusal::Character;
};

#endif // RECORDFIELDVALIDATOR_H
