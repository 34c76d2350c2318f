#include "sortkey.h"

#include <QLocale>

#include <algorithm>
#include <cstddef>

#if defined(Q_OS_LINUX)
#include <unicode/ucol.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <cstring>
#endif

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

#if defined(Q_OS_WIN)

TextKeyPool::TextKeyPool() = default;
TextKeyPool::~TextKeyPool() = default;

void TextKeyPool::reserve(int count)
{
    m_texts.reserve(size_t(count));
}

void TextKeyPool::append(const QString &text)
{
    m_texts.push_back(text);
}

int TextKeyPool::size() const
{
    return int(m_texts.size());
}

int TextKeyPool::compare(int a, int b) const
{
    return SortKey::compareTexts(m_texts[size_t(a)], m_texts[size_t(b)]);
}

#elif defined(Q_OS_LINUX)

// QCollator's Korean collation on Linux is ICU's, opened for the locale
// with normalization on and otherwise as ICU has it; its sort keys compare
// as bytes, ending in the one zero byte they hold.
TextKeyPool::TextKeyPool()
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open(QLocale(QLocale::Korean).bcp47Name().toLatin1().constData(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    m_collator = collator;
}

TextKeyPool::~TextKeyPool()
{
    ucol_close(static_cast<UCollator *>(m_collator));
}

// A short Korean name's key is some 12 to 16 bytes.
void TextKeyPool::reserve(int count)
{
    m_bytes.reserve(size_t(count) * 16);
    m_ends.reserve(size_t(count));
}

void TextKeyPool::append(const QString &text)
{
    const auto *collator = static_cast<const UCollator *>(m_collator);
    const auto *units = reinterpret_cast<const UChar *>(text.utf16());
    const size_t begin = m_bytes.size();
    // Most keys fit in what the pool has spare; a longer one is asked for
    // again at its length.
    size_t room = std::max<size_t>(64, size_t(text.size()) * 8);
    for (;;) {
        m_bytes.resize(begin + room);
        const int32_t length = ucol_getSortKey(collator, units, int32_t(text.size()),
                                               reinterpret_cast<uint8_t *>(m_bytes.data() + begin), int32_t(room));
        if (length <= int32_t(room)) {
            m_bytes.resize(begin + size_t(length));
            break;
        }
        room = size_t(length);
    }
    m_ends.push_back(quint32(m_bytes.size()));
}

int TextKeyPool::size() const
{
    return int(m_ends.size());
}

int TextKeyPool::compare(int a, int b) const
{
    const char *bytes = m_bytes.data();
    const quint32 aBegin = a == 0 ? 0 : m_ends[size_t(a) - 1];
    const quint32 bBegin = b == 0 ? 0 : m_ends[size_t(b) - 1];
    return std::strcmp(bytes + aBegin, bytes + bBegin);
}

#endif
