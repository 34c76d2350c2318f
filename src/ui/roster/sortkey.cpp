#include "sortkey.h"

#include <QLocale>

namespace {

QCollator koreanCollator()
{
    return QCollator(QLocale(QLocale::Korean));
}

} // namespace

// Qt 6.4 on Windows writes a sort key into a buffer twice the size it fills
// and compares the whole buffer, so that two keys of one text may differ:
// there the texts themselves are compared. One collator for every thread,
// made ready once: a ready collator's comparison only reads it.
int SortKey::compareTexts(const Text &a, const Text &b)
{
#if defined(Q_OS_WIN)
    static const QCollator collator = [] {
        QCollator ready = koreanCollator();
        ready.compare(QString(), QString());
        return ready;
    }();
    return collator.compare(a, b);
#elif defined(Q_OS_LINUX)
    return a.compare(b);
#else
#error "No system files for this system: see the README, Another system"
#endif
}

SortKeyMaker::SortKeyMaker()
    : m_collator(koreanCollator())
{
}

SortKey SortKeyMaker::number(double value) const
{
    SortKey key;
    key.m_number = value;
    return key;
}

SortKey SortKeyMaker::text(const QString &text) const
{
    SortKey key;
#if defined(Q_OS_WIN)
    key.m_text = text;
#elif defined(Q_OS_LINUX)
    key.m_text = m_collator.sortKey(text);
#else
#error "No system files for this system: see the README, Another system"
#endif
    return key;
}
