/*
 * Refuses an edit outright, by length and then by characters, and leaves the reason in
 * m_lastRefusal, for which hint() has a wording to show the user.
 */
#include "recordfieldvalidator.h"

#include "codepage949.h"

#include <QLocale>

RecordFieldValidator::RecordFieldValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State RecordFieldValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    // The length first: a huge paste is refused without converting it.
    if (input.size() > maxTypedLength) {
        m_lastRefusal = Refusal::Length;
        return Invalid;
    }
    if (!isStorable(input)) {
        m_lastRefusal = Refusal::Character;
        return Invalid;
    }
    // The last refusal is not cleared here, so it describes the current input only right after an
    // Invalid.
    return Acceptable;
}

bool RecordFieldValidator::isStorable(const QString &text)
{
    for (const QChar c : text) {
        if (c == u',' || c == u'\r' || c == u'\n')
            return false;
    }
    return CodePage949::roundTrips(text);
}

QString RecordFieldValidator::hint(Refusal refusal)
{
    // The locale groups the digits, so a limit of 1000 would read 1,000.
    if (refusal == Refusal::Length)
        return QStringLiteral("한 칸에는 %1자까지만 들어가므로 입력되지 않습니다.")
            .arg(QLocale(QLocale::Korean).toString(maxTypedLength));
    return QStringLiteral("쉼표(,), 줄바꿈과 이 파일에 저장할 수 없는 문자는 입력되지 않습니다.");
}
