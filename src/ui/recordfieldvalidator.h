#ifndef RECORDFIELDVALIDATOR_H
#define RECORDFIELDVALIDATOR_H

#include <QValidator>

// Accepts only what a record file stores and reads back unchanged: no ","
// (the field separator), no line break, and only characters of code page 949.
class RecordFieldValidator : public QValidator
{
    Q_OBJECT
    Q_DISABLE_COPY(RecordFieldValidator)

public:
    explicit RecordFieldValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    static bool isStorable(const QString &text);
    static QString hint();
};

#endif // RECORDFIELDVALIDATOR_H
