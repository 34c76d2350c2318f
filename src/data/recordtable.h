#ifndef RECORDTABLE_H
#define RECORDTABLE_H

#include "codepage949.h"
#include "idolrecord.h"
#include "statrecord.h"
#include "utf8text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <atomic>
#include <cstring>
#include <deque>

// The text of a field's bytes in its file's encoding.
inline QString decodeField(QByteArrayView bytes, bool utf8)
{
    return utf8 ? Utf8Text::decode(bytes) : CodePage949::decode(bytes);
}

// A text to compare fields with, in every form: a field read from a file is
// compared as the bytes its file's encoding gives, a field that holds its
// own text as text. Under the lossless mappings equal texts are equal bytes
// and the other way round, so both comparisons say the same.
class FieldKey
{
public:
    explicit FieldKey(const QString &text)
        : m_text(text)
    {
        // A text that does not come back from its bytes as the same text
        // equals no field read from a file, whatever its bytes.
        m_codePageComparable =
            CodePage949::encodeAppend(text, m_codePage) < 0 && CodePage949::decode(m_codePage) == text;
        m_utf8 = text.toUtf8();
        m_utf8Comparable = Utf8Text::decode(m_utf8) == text;
    }

    const QString &text() const { return m_text; }
    // The bytes a file in that encoding would hold; whether they stand for
    // the very text.
    QByteArrayView bytes(bool utf8) const { return utf8 ? m_utf8 : m_codePage; }
    bool fileComparable(bool utf8) const { return utf8 ? m_utf8Comparable : m_codePageComparable; }

private:
    QString m_text;
    QByteArray m_codePage;
    QByteArray m_utf8;
    bool m_codePageComparable = false;
    bool m_utf8Comparable = false;
};

// A field in a file's bytes, kept without decoding it: the text is made
// only when it is asked for. It keeps a share of the bytes.
class FileText
{
public:
    FileText() = default;
    FileText(const QByteArray &buffer, QByteArrayView bytes, bool utf8)
        : m_buffer(buffer), m_begin(bytes.data() - buffer.constData()), m_size(bytes.size()), m_utf8(utf8)
    {
    }

    bool isNull() const { return m_buffer.isNull(); }
    QByteArrayView bytes() const { return QByteArrayView(m_buffer.constData() + m_begin, m_size); }
    QString text() const { return decode(bytes()); }
    // The text of a part of the bytes, in the file's encoding.
    QString decode(QByteArrayView part) const { return decodeField(part, m_utf8); }
    // Whether both are the very same bytes of the very same file.
    bool sameAs(const FileText &other) const
    {
        return !isNull() && m_buffer.constData() == other.m_buffer.constData() && m_begin == other.m_begin
            && m_size == other.m_size;
    }

private:
    QByteArray m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_size = 0;
    bool m_utf8 = false;
};

// An ordered table of records, numbered from 1 without gaps, at any length.
//
// A row read from a file is the byte range of its line in the file's bytes,
// which the table shares with the record set: a field is decoded only when it
// is asked for, and saving writes such a row from its bytes. A row that is
// set or appended holds its own texts.
//
// A file may mix encodings, as when a roster kept in code page 949 was
// appended to by a UTF-8 editor: each line read from it keeps the encoding
// its bytes show, and only a line that shows none is in the table's.
template <typename Record>
class RecordTable
{
public:
    using RecordType = Record;
    static constexpr int ColumnCount = Record::ColumnCount;

    // The encoding a line read from a file is in.
    enum class LineEncoding : quint8 { Table, Utf8, CodePage949 };

    qsizetype count() const { return m_rows.lines().size(); }

    // 1 <= n <= count(). The row's seven fields, decoded.
    const Record row(qsizetype n) const
    {
        const Line &line = lineAt(n);
        if (line.size < 0)
            return m_rows.own()[size_t(line.begin)];
        Record record;
        const std::array<QByteArrayView, ColumnCount> fields = fileFields(line);
        for (int column = 1; column <= ColumnCount; ++column)
            record.column(column) = decode(line, fields[size_t(column - 1)]);
        return record;
    }

    // The row's fields as they are in its file, not decoded; none where the
    // row holds its own texts.
    bool fileTexts(qsizetype n, std::array<FileText, Record::ColumnCount> *texts) const
    {
        const Line &line = lineAt(n);
        if (line.size < 0)
            return false;
        const std::array<QByteArrayView, ColumnCount> fields = fileFields(line);
        for (size_t c = 0; c < fields.size(); ++c)
            (*texts)[c] = FileText(m_rows.bytes(), fields[c], isUtf8(line));
        return true;
    }

    // 1 <= n <= count(), 1 <= column <= 7.
    QString field(qsizetype n, int column) const
    {
        const Line &line = lineAt(n);
        if (line.size < 0)
            return m_rows.own()[size_t(line.begin)].column(column);
        return decode(line, fileField(line, column));
    }

    // The first units of a field, for a field too long to be shown whole;
    // *cut says whether there is more.
    QString fieldStart(qsizetype n, int column, qsizetype units, bool *cut) const
    {
        const Line &line = lineAt(n);
        if (line.size < 0) {
            const QString &text = m_rows.own()[size_t(line.begin)].column(column);
            *cut = text.size() > units;
            return *cut ? text.first(units) : text;
        }
        const QByteArrayView bytes = fileField(line, column);
        // No unit takes more than three bytes: one more unit than wanted
        // tells whether there is more, and cannot come from a character
        // cut in half.
        const qsizetype take = qMin(bytes.size(), 3 * (units + 2));
        QString text = decode(line, bytes.first(take));
        *cut = text.size() > units;
        if (*cut)
            text.truncate(units);
        return text;
    }

    // The field as a key to compare other fields with, encoded once.
    FieldKey key(qsizetype n, int column) const
    {
        return FieldKey(field(n, column));
    }

    bool fieldEquals(qsizetype n, int column, const FieldKey &key) const
    {
        const Line &line = lineAt(n);
        if (line.size < 0)
            return m_rows.own()[size_t(line.begin)].column(column) == key.text();
        const bool utf8 = isUtf8(line);
        return key.fileComparable(utf8) && fileField(line, column) == key.bytes(utf8);
    }

    // The five stats, vocal to language, decoded.
    std::array<QString, 5> stats(qsizetype n) const
    {
        std::array<QString, 5> texts;
        const Line &line = lineAt(n);
        if (line.size < 0) {
            for (int s = 0; s < 5; ++s)
                texts[size_t(s)] = m_rows.own()[size_t(line.begin)].stat(s);
            return texts;
        }
        const std::array<QByteArrayView, ColumnCount> fields = fileFields(line);
        for (int s = 0; s < 5; ++s)
            texts[size_t(s)] = decode(line, fields[size_t(Record::FirstStatColumn + s - 1)]);
        return texts;
    }

    // Whether row n holds exactly these fields.
    bool rowEquals(qsizetype n, const Record &record) const
    {
        const Line &line = lineAt(n);
        if (line.size < 0)
            return m_rows.own()[size_t(line.begin)] == record;
        const std::array<QByteArrayView, ColumnCount> fields = fileFields(line);
        const bool utf8 = isUtf8(line);
        for (int column = 1; column <= ColumnCount; ++column) {
            const QByteArrayView bytes = fields[size_t(column - 1)];
            const QString &text = record.column(column);
            if (utf8) {
                if (Utf8Text::decode(bytes) != text)
                    return false;
                continue;
            }
            // A unit is one or two bytes.
            if (text.size() > bytes.size() || 2 * text.size() < bytes.size())
                return false;
            if (!CodePage949::decodesTo(bytes, text))
                return false;
        }
        return true;
    }

    // Makes row n hold its own copy of its fields, and gives them to be
    // changed. The reference holds until the table next changes.
    Record &edit(qsizetype n)
    {
        Q_ASSERT(n >= 1 && n <= count());
        return m_rows.change([&](QByteArray &, QList<Line> &lines, std::deque<Record> &own) -> Record & {
            Line &line = lines[n - 1];
            if (line.size >= 0) {
                own.push_back(row(n));
                // The encoding stays with the row: the stand-ins of its bytes
                // come back only in the encoding they were read in.
                line = Line{qsizetype(own.size() - 1), -1, line.encoding};
            }
            return own[size_t(line.begin)];
        });
    }

    void setRow(qsizetype n, const Record &record) { edit(n) = record; }

    // Adds a row of seven empty fields after the last one; its number is the
    // former count + 1. The reference holds until the table next changes.
    Record &append()
    {
        return m_rows.change([](QByteArray &, QList<Line> &lines, std::deque<Record> &own) -> Record & {
            own.emplace_back();
            lines.append(Line{qsizetype(own.size() - 1), -1, 0});
            return own.back();
        });
    }

    void reserve(qsizetype size) { m_rows.reserve(size); }

    // Changes whenever the table may have changed; a copy of a table has the
    // revision of its original, so a table given back its old rows is
    // unchanged.
    quint64 revision() const { return m_rows.revision(); }

    friend bool operator==(const RecordTable &a, const RecordTable &b)
    {
        if (a.count() != b.count())
            return false;
        for (qsizetype n = 1; n <= a.count(); ++n) {
            if (a.isFileLine(n) && b.isFileLine(n) && a.isUtf8(a.lineAt(n)) == b.isUtf8(b.lineAt(n))) {
                if (a.fileFields(a.lineAt(n)) != b.fileFields(b.lineAt(n)))
                    return false;
            } else if (a.row(n) != b.row(n)) {
                return false;
            }
        }
        return true;
    }
    friend bool operator!=(const RecordTable &a, const RecordTable &b) { return !(a == b); }

    // For the reader and the writer of record files.

    // Takes a share of a file's bytes, whose lines the rows that follow
    // are; returns where they begin among the table's bytes.
    qsizetype takeFileBytes(const QByteArray &bytes)
    {
        const bool empty = count() == 0;
        return m_rows.change([&](QByteArray &held, QList<Line> &, std::deque<Record> &) {
            if (held.isEmpty()) {
                held = bytes;
                m_canonical = empty;
                m_firstFile = empty;
                return qsizetype(0);
            }
            const qsizetype base = held.size();
            held.append(bytes);
            m_canonical = false;
            m_firstFile = false;
            return base;
        });
    }
    // A row for the line at [begin, begin + size) of the table's bytes,
    // without its line end.
    void appendFileLine(qsizetype begin, qsizetype size, LineEncoding encoding = LineEncoding::Table)
    {
        m_rows.change([&](QByteArray &, QList<Line> &lines, std::deque<Record> &) {
            lines.append(Line{begin, size, quint64(encoding)});
        });
    }
    // The lines are all in; canonical tells whether the bytes are exactly
    // what writing the rows gives. The first file taken sets the table's
    // encoding: UTF-8, with or without a byte-order mark before the first
    // line, or else code page 949; mixed, that its lines are in both.
    void fileRead(bool canonical, bool utf8, bool byteOrderMark, bool mixed)
    {
        m_canonical = m_canonical && canonical;
        m_readRevision = m_rows.revision();
        if (m_firstFile) {
            m_utf8 = utf8;
            m_byteOrderMark = byteOrderMark;
        }
        m_mixed = m_mixed || mixed;
    }

    // The encoding rows of their own are written in, and lines read in
    // neither encoding for sure are read in.
    bool isUtf8() const { return m_utf8; }
    bool hasByteOrderMark() const { return m_byteOrderMark; }
    // Whether some lines read are UTF-8 and others code page 949.
    bool mixesEncodings() const { return m_mixed; }

    bool isFileLine(qsizetype n) const { return lineAt(n).size >= 0; }
    // The encoding of the line row n is, or was read from before it was set;
    // the table's for a row appended.
    bool isUtf8Row(qsizetype n) const { return isUtf8(lineAt(n)); }
    QByteArrayView fileLine(qsizetype n) const
    {
        const Line &line = lineAt(n);
        return QByteArrayView(m_rows.bytes().constData() + line.begin, line.size);
    }

    // The file's bytes themselves when the table is exactly what they hold
    // in the written form and nothing has changed since: writing the table
    // then means writing them.
    bool unchangedFile(QByteArray *bytes) const
    {
        if (!m_canonical || m_rows.revision() != m_readRevision)
            return false;
        *bytes = m_rows.bytes().isNull() ? QByteArray("") : m_rows.bytes();
        return true;
    }

protected:
    // 1 <= n <= count(); the rows after n move up by one.
    void removeRow(qsizetype n)
    {
        Q_ASSERT(n >= 1 && n <= count());
        m_rows.change([n](QByteArray &, QList<Line> &lines, std::deque<Record> &) { lines.removeAt(n - 1); });
    }

private:
    // size >= 0: bytes [begin, begin + size) of m_bytes, a line of the file
    // in that encoding (a LineEncoding); size < 0: the record m_own[begin],
    // set from a line in that encoding.
    // Two bits of the size say the encoding, so that a roster of any mix
    // costs no more memory than one of a single encoding.
    struct Line
    {
        qsizetype begin;
        qint64 size : 62;
        quint64 encoding : 2;
    };
    static_assert(sizeof(Line) == 2 * sizeof(qsizetype));

    bool isUtf8(const Line &line) const
    {
        return line.encoding == quint64(LineEncoding::Table) ? m_utf8
                                                             : line.encoding == quint64(LineEncoding::Utf8);
    }

    const Line &lineAt(qsizetype n) const
    {
        Q_ASSERT(n >= 1 && n <= count());
        return m_rows.lines()[n - 1];
    }

    // The field's bytes within a line: pieces after the seventh are no
    // field, a missing one is empty.
    QByteArrayView fileField(const Line &line, int column) const
    {
        // A long line is split once for all its fields: a list asks for
        // each field of a row in turn, and each would be a search through
        // the fields before it.
        if (line.size > longLine) {
            if (m_splitRevision != m_rows.revision() || m_splitBegin != line.begin || m_splitSize != line.size) {
                m_split = fileFields(line);
                m_splitRevision = m_rows.revision();
                m_splitBegin = line.begin;
                m_splitSize = line.size;
            }
            return m_split[size_t(column - 1)];
        }
        const char *p = m_rows.bytes().constData() + line.begin;
        const char *const end = p + line.size;
        for (int c = 1; c < column; ++c) {
            p = static_cast<const char *>(std::memchr(p, ',', size_t(end - p)));
            if (!p)
                return QByteArrayView();
            ++p;
        }
        const char *fieldEnd = static_cast<const char *>(std::memchr(p, ',', size_t(end - p)));
        return QByteArrayView(p, fieldEnd ? fieldEnd : end);
    }

    QString decode(const Line &line, QByteArrayView bytes) const { return decodeField(bytes, isUtf8(line)); }

    // All fields of a line in one pass.
    std::array<QByteArrayView, ColumnCount> fileFields(const Line &line) const
    {
        std::array<QByteArrayView, ColumnCount> fields;
        const char *p = m_rows.bytes().constData() + line.begin;
        const char *const end = p + line.size;
        for (size_t c = 0; c < fields.size() && p; ++c) {
            const char *fieldEnd = static_cast<const char *>(std::memchr(p, ',', size_t(end - p)));
            fields[c] = QByteArrayView(p, fieldEnd ? fieldEnd : end);
            p = fieldEnd ? fieldEnd + 1 : nullptr;
        }
        return fields;
    }

    // The rows and the revision that counts their changes. The rows can be
    // changed only through change(), which moves the revision first, so no
    // change can go uncounted and leave a save taking the table as read.
    class Rows
    {
    public:
        const QByteArray &bytes() const { return m_bytes; }
        const QList<Line> &lines() const { return m_lines; }
        const std::deque<Record> &own() const { return m_own; }
        quint64 revision() const { return m_revision; }

        // Calls change(bytes, lines, own) and returns what it returns.
        template <typename Change>
        decltype(auto) change(Change &&change)
        {
            static std::atomic<quint64> lastRevision{0};
            m_revision = ++lastRevision;
            return change(m_bytes, m_lines, m_own);
        }

        // Room for more rows is no change.
        void reserve(qsizetype size) { m_lines.reserve(size); }

    private:
        QByteArray m_bytes;
        QList<Line> m_lines;
        // Records that rows hold as their own texts; a row set again takes a
        // new one, and the old stays until the table goes.
        std::deque<Record> m_own;
        quint64 m_revision = 0;
    };

    static constexpr qsizetype longLine = 4096;

    Rows m_rows;
    // The fields of the long line last asked for, at that revision: the
    // bytes may move when the table changes.
    mutable quint64 m_splitRevision = 0;
    mutable qsizetype m_splitBegin = -1;
    mutable qsizetype m_splitSize = -1;
    mutable std::array<QByteArrayView, Record::ColumnCount> m_split{};
    bool m_canonical = false;
    bool m_firstFile = false;
    bool m_utf8 = false;
    bool m_byteOrderMark = false;
    bool m_mixed = false;
    quint64 m_readRevision = 0;
};

class StatTable : public RecordTable<StatRecord>
{
};

class IdolTable : public RecordTable<IdolRecord>
{
public:
    // 1 <= n <= count(); the rows after n move up by one.
    void remove(qsizetype n)
    {
        removeRow(n);
    }
};

#endif // RECORDTABLE_H
