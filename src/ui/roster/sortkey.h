#ifndef SORTKEY_H
#define SORTKEY_H

#include <QCollator>
#include <QString>

#include <optional>
#include <vector>

// One cell's place in a sort: a number, or a text in Korean collation.
// Made once, where the cell's text is read (on any thread, each thread with
// its own SortKeyMaker), and compared as often as a sort needs without
// asking the collator again.
class SortKey
{
public:
    bool isNumber() const { return !m_text; }
    double number() const { return m_number; }

    // <0, 0 or >0 as a goes before, with or after b: compareNumbers and
    // compareTexts for two keys of that kind, numbers by value and texts by
    // collation; compare for any two, numbers first.
    static int compareNumbers(const SortKey &a, const SortKey &b)
    {
        return a.m_number < b.m_number ? -1 : (b.m_number < a.m_number ? 1 : 0);
    }
    static int compareTexts(const SortKey &a, const SortKey &b) { return compareTexts(*a.m_text, *b.m_text); }
    // Both kinds, numbers first.
    static int compare(const SortKey &a, const SortKey &b)
    {
        if (a.isNumber() != b.isNumber())
            return a.isNumber() ? -1 : 1;
        return a.isNumber() ? compareNumbers(a, b) : compareTexts(a, b);
    }

#if defined(Q_OS_WIN)
    // Qt 6.4's sort keys on Windows cannot be trusted (sortkey.cpp): the
    // text itself.
    using Text = QString;
#elif defined(Q_OS_LINUX)
    using Text = QCollatorSortKey;
#else
#error "No system files for this system: see the README, Another system"
#endif
    // For a sort that keeps texts apart from their keys; a text key only.
    const Text *text() const { return &*m_text; }
    static int compareTexts(const Text &a, const Text &b);

private:
    friend class SortKeyMaker;
    double m_number = 0;
    std::optional<Text> m_text;
};

// Makes keys; one maker for each thread that makes them.
class SortKeyMaker
{
public:
    SortKeyMaker();

    SortKey number(double value) const;
    SortKey text(const QString &text) const;

private:
    QCollator m_collator;
};

// The text keys of a column's rows, made on one thread for one ranking and
// dropped after it, in one pool: a row's key bytes side by side with the
// others' (on Windows the texts themselves, as SortKey keeps), so that a
// key costs its bytes and an offset and not an object of its own. The same
// order as SortKey::compareTexts.
class TextKeyPool
{
public:
    TextKeyPool();
    ~TextKeyPool();
    TextKeyPool(const TextKeyPool &) = delete;
    TextKeyPool &operator=(const TextKeyPool &) = delete;

    // Room for count keys of a short text each.
    void reserve(int count);
    // Adds the key of text, as key number size().
    void append(const QString &text);
    int size() const;
    // <0, 0 or >0 as key a goes before, with or after key b.
    int compare(int a, int b) const;

private:
#if defined(Q_OS_WIN)
    std::vector<QString> m_texts;
#elif defined(Q_OS_LINUX)
    // The collator Qt's Korean collation is made of, opened for this pool.
    void *m_collator = nullptr;
    std::vector<char> m_bytes;
    std::vector<quint32> m_ends;
#else
#error "No system files for this system: see the README, Another system"
#endif
};

#endif // SORTKEY_H
