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
#ifdef Q_OS_WIN
    static const QCollator collator = [] {
        QCollator ready = koreanCollator();
        ready.compare(QString(), QString());
        return ready;
    }();
    return collator.compare(a, b);
#else
    return a.compare(b);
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
#ifdef Q_OS_WIN
    key.m_text = text;
#else
    key.m_text = m_collator.sortKey(text);
#endif
    return key;
}
