#include "recordfieldvalidator.h"

#include <QChar>
#include <QLocale>

#include <algorithm>

RecordFieldValidator::RecordFieldValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State RecordFieldValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    // The length first: a huge paste is refused without converting it.
    if (input.size() > maxTypedLength) {
        // Exactly maxTypedLength characters still pass. An accepted text leaves the earlier reason
        // standing, so lastRefusal() means something only after a refusal.
        m_lastRefusal = Refusal::Length;
        return Invalid;
    }
    if (!isStorable(input) || !standInsFromFile(input)) {
        m_lastRefusal = Refusal::Character;
        return Invalid;
    }
    return Acceptable;
}

namespace {

QString standInsOf(const QString &text)
{
    QString standIns;
    for (const QChar c : text) {
        if (RecordCodec::isStandIn(c))
            standIns += c;
    }
    std::sort(standIns.begin(), standIns.end());
    return standIns;
}

} // namespace

void RecordFieldValidator::setFileField(const QString &field)
{
    m_fileStandIns = standInsOf(field);
}

bool RecordFieldValidator::standInsFromFile(const QString &text) const
{
    if (std::none_of(text.begin(), text.end(), RecordCodec::isStandIn))
        return true;
    // Each no more often than the field read held it.
    const QString standIns = standInsOf(text);
    // std::includes needs both ranges sorted and counts duplicates: if the field held A, A, B, a
    // text with A, B passes and one with B, B does not.
    return std::includes(m_fileStandIns.begin(), m_fileStandIns.end(), standIns.begin(), standIns.end());
}

bool RecordFieldValidator::isStorable(const QString &text) const
{
    for (const QChar c : text) {
        if (c == u',' || c == u'\r' || c == u'\n')
            return false;
    }
    return m_codec.canStore(text);
}

QString RecordFieldValidator::hint(Refusal refusal)
{
    if (refusal == Refusal::Length)
        return QStringLiteral("한 칸에는 %1자까지만 들어가므로 입력되지 않습니다.")
            .arg(QLocale(QLocale::Korean).toString(maxTypedLength));
    return QStringLiteral("쉼표(,), 줄바꿈과 이 파일에 저장할 수 없는 문자는 입력되지 않습니다.");
}
