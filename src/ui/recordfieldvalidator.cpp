#include "recordfieldvalidator.h"

#include "codepage949.h"

RecordFieldValidator::RecordFieldValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State RecordFieldValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    return isStorable(input) ? Acceptable : Invalid;
}

bool RecordFieldValidator::isStorable(const QString &text)
{
    for (const QChar c : text) {
        if (c == u',' || c == u'\r' || c == u'\n')
            return false;
    }
    return CodePage949::roundTrips(text);
}

QString RecordFieldValidator::hint()
{
    return QStringLiteral("쉼표(,), 줄바꿈, 한글 코드(CP949)에 없는 문자는 파일에 저장할 수 없어 입력되지 않습니다.");
}
