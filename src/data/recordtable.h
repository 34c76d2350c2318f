#ifndef RECORDTABLE_H
#define RECORDTABLE_H

#include "fieldtext.h"
#include "idolrecord.h"
#include "recordcodec.h"
#include "statrecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <new>
#include <optional>
#include <vector>

// One count for every table of the program, whatever the change and the
// kind of table: no two changes ever give the same revision.
inline quint64 nextTableRevision()
{
    static std::atomic<quint64> lastRevision{0};
    return ++lastRevision;
}

// A row's five stats as numbers where its table reads them without their
// texts (RecordTable::plainStats()), vocal to language.
using PlainStats = std::array<std::optional<double>, statCount>;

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
    using Column = typename Record::Column;

    // The encoding a line read from a file is in.
    enum class LineEncoding : quint8 { Table, Utf8, CodePage949 };

    qsizetype count() const { return qsizetype(m_rows.lines().size()); }

    // 1 <= n <= count(). The row's seven fields, decoded.
    const Record row(qsizetype n) const
    {
        const Line &line = lineAt(n);
        if (line.size() < 0)
            return m_rows.own()[size_t(line.begin())];
        Record record;
        const std::array<QByteArrayView, recordFieldCount> fields = fileFields(line);
        for (int i = 0; i < recordFieldCount; ++i)
            record.column(columnAt<Column>(i)) = decode(line, fields[size_t(i)]);
        return record;
    }

    // The row's fields, each decoded only when its text is asked for.
    std::array<FieldText, recordFieldCount> fieldTexts(qsizetype n) const
    {
        std::array<FieldText, recordFieldCount> texts;
        const Line &line = lineAt(n);
        if (line.size() < 0) {
            for (int i = 0; i < recordFieldCount; ++i)
                texts[size_t(i)] = FieldText(m_rows.own()[size_t(line.begin())].column(columnAt<Column>(i)));
            return texts;
        }
        const std::array<QByteArrayView, recordFieldCount> fields = fileFields(line);
        for (size_t c = 0; c < fields.size(); ++c)
            texts[c] = FieldText(m_rows.bytes(), fields[c], codecOf(line));
        return texts;
    }

    // 1 <= n <= count().
    QString field(qsizetype n, Column column) const
    {
        const Line &line = lineAt(n);
        if (line.size() < 0)
            return m_rows.own()[size_t(line.begin())].column(column);
        return decode(line, fileField(line, column));
    }

    // The first units of a field, or the field whole when it is shorter,
    // for a field too long to be shown whole.
    QString fieldStart(qsizetype n, Column column, qsizetype units) const
    {
        const Line &line = lineAt(n);
        if (line.size() < 0) {
            const QString &text = m_rows.own()[size_t(line.begin())].column(column);
            return text.size() > units ? text.first(units) : text;
        }
        const QByteArrayView bytes = fileField(line, column);
        // No unit takes more than three bytes: one more unit than wanted
        // tells whether there is more, and cannot come from a character
        // cut in half.
        const qsizetype take = qMin(bytes.size(), 3 * (units + 2));
        QString text = decode(line, bytes.first(take));
        if (text.size() > units)
            text.truncate(units);
        return text;
    }

    // Whether row n's field holds exactly text.
    bool fieldIs(qsizetype n, Column column, const QString &text) const { return fieldEquals(n, column, Key(text)); }

    // The numbers of the rows whose field holds exactly text, in order.
    QList<qsizetype> rowsWith(Column column, const QString &text) const
    {
        const Key key(text);
        // Room for every row, as when a whole roster is of one category,
        // and what is left over given back: the list is kept while shown.
        QList<qsizetype> rows;
        rows.reserve(count());
        for (qsizetype n = 1; n <= count(); ++n) {
            if (fieldEquals(n, column, key))
                rows.append(n);
        }
        if (rows.size() < rows.capacity() / 2)
            rows.squeeze();
        return rows;
    }

    // The first of them; 0 for none.
    qsizetype firstRowWith(Column column, const QString &text) const
    {
        const Key key(text);
        for (qsizetype n = 1; n <= count(); ++n) {
            if (fieldEquals(n, column, key))
                return n;
        }
        return 0;
    }

    // The five stats, vocal to language, decoded.
    StatTexts stats(qsizetype n) const
    {
        StatTexts texts;
        const Line &line = lineAt(n);
        if (line.size() < 0) {
            for (int s = 0; s < statCount; ++s)
                texts[size_t(s)] = m_rows.own()[size_t(line.begin())].stat(s);
            return texts;
        }
        const std::array<QByteArrayView, recordFieldCount> fields = fileFields(line);
        for (int s = 0; s < statCount; ++s)
            texts[size_t(s)] = decode(line, fields[size_t(columnIndex(statColumn<Column>(s)))]);
        return texts;
    }

    // The five stats, vocal to language, as numbers where a stat read from
    // the file is nothing but ASCII digits (at most plainDigits of them),
    // which both encodings read as those digits: no text is decoded. Any
    // other stat, and every stat of a row of its own, is none here, and
    // stats() gives its text to be read the way of any text.
    PlainStats plainStats(qsizetype n) const
    {
        PlainStats numbers;
        const Line &line = lineAt(n);
        if (line.size() < 0)
            return numbers;
        const std::array<QByteArrayView, recordFieldCount> fields = fileFields(line);
        for (int s = 0; s < statCount; ++s)
            numbers[size_t(s)] = plainNumber(fields[size_t(columnIndex(statColumn<Column>(s)))]);
        return numbers;
    }

    // Whether row n holds exactly these fields.
    bool rowEquals(qsizetype n, const Record &record) const
    {
        const Line &line = lineAt(n);
        if (line.size() < 0)
            return m_rows.own()[size_t(line.begin())] == record;
        const std::array<QByteArrayView, recordFieldCount> fields = fileFields(line);
        const RecordCodec codec = codecOf(line);
        for (int i = 0; i < recordFieldCount; ++i) {
            if (!codec.decodesTo(fields[size_t(i)], record.column(columnAt<Column>(i))))
                return false;
        }
        return true;
    }

    // Makes row n hold its own copy of its fields, and gives them to be
    // changed. The reference holds until the table next changes.
    Record &edit(qsizetype n)
    {
        Q_ASSERT(n >= 1 && n <= count());
        return m_rows.change([&](QByteArray &, std::vector<Line> &lines, std::deque<Record> &own) -> Record & {
            Line &line = lines[size_t(n - 1)];
            if (line.size() >= 0) {
                own.push_back(row(n));
                // The encoding stays with the row: the stand-ins of its bytes
                // come back only in the encoding they were read in.
                line = makeLine(qsizetype(own.size() - 1), -1, line.encoding());
            }
            return own[size_t(line.begin())];
        });
    }

    void setRow(qsizetype n, const Record &record) { edit(n) = record; }

    // Adds a row of seven empty fields after the last one; its number is the
    // former count + 1. The reference holds until the table next changes.
    Record &append()
    {
        return m_rows.change([](QByteArray &, std::vector<Line> &lines, std::deque<Record> &own) -> Record & {
            own.emplace_back();
            lines.push_back(makeLine(qsizetype(own.size() - 1), -1, 0));
            return own.back();
        });
    }

    void reserve(qsizetype size) { m_rows.reserve(size); }

    // The most digits a stat read as a number from its bytes has: any whole
    // number of so many is exact as a double.
    static constexpr qsizetype plainDigits = 15;

    // The table's bytes that its rows can point into: no less than the
    // largest record file the program reads.
    static constexpr qint64 bytesInReach = qint64(1) << 30;

    // Changes whenever the table may have changed; a copy of a table has the
    // revision of its original, so a table given back its old rows is
    // unchanged; so is one an undo gives back the rows of a revision.
    quint64 revision() const { return m_rows.revision(); }

    friend bool operator==(const RecordTable &a, const RecordTable &b)
    {
        if (a.count() != b.count())
            return false;
        for (qsizetype n = 1; n <= a.count(); ++n) {
            if (a.isFileLine(n) && b.isFileLine(n) && a.codecOf(a.lineAt(n)) == b.codecOf(b.lineAt(n))) {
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
        return m_rows.change([&](QByteArray &held, std::vector<Line> &, std::deque<Record> &) {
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
    // Rows for lines of the table's bytes: fill(addLine) calls
    // addLine(begin, size, encoding, sevenFields) for each line at
    // [begin, begin + size), without its line end; sevenFields when the
    // line has exactly seven fields, as the program writes them. The lines
    // are one change, counted once, so that the reader adds each with a
    // store.
    template <typename Fill>
    void appendFileLines(Fill &&fill)
    {
        m_rows.change([&](QByteArray &, std::vector<Line> &lines, std::deque<Record> &) {
            fill([&lines](qsizetype begin, qsizetype size, LineEncoding encoding, bool sevenFields) {
                // A line past what a row can point at is more than the
                // table can hold: the reader keeps the file as it is.
                if ((quint64(begin) >> beginBits) != 0 || quint64(size) > quint64(bytesInReach))
                    throw std::bad_alloc();
                lines.push_back(makeLine(begin, size, quint64(encoding), sevenFields));
            });
        });
    }
    // A row for the line at [begin, begin + size) of the table's bytes,
    // without its line end.
    void appendFileLine(qsizetype begin, qsizetype size, LineEncoding encoding = LineEncoding::Table)
    {
        appendFileLines([&](auto &&addLine) { addLine(begin, size, encoding, false); });
    }
    // The encoding row n's line was read in, 1 <= n <= count(), a row read
    // from a file.
    LineEncoding fileLineEncoding(qsizetype n) const
    {
        Q_ASSERT(isFileLine(n));
        return LineEncoding(lineAt(n).encoding());
    }
    // Rows read from a file, in order, 1 <= n <= count(), whose lines are
    // read in that encoding after all: a line that is valid in both is in
    // the file's own once the rest of the file has shown which that is.
    void setFileLineEncodings(const std::vector<qsizetype> &rows, LineEncoding encoding)
    {
        m_rows.change([&](QByteArray &, std::vector<Line> &lines, std::deque<Record> &) {
            for (const qsizetype n : rows) {
                Q_ASSERT(n >= 1 && n <= qsizetype(lines.size()));
                Line &line = lines[size_t(n - 1)];
                Q_ASSERT(line.size() >= 0);
                line = makeLine(line.begin(), line.size(), quint64(encoding));
            }
        });
    }
    // The lines are all in; canonical tells whether the bytes are exactly
    // what writing the rows gives. The first file taken sets the table's
    // encoding, and whether a byte-order mark goes before the first line;
    // mixed, that its lines are in more than one encoding.
    void finishReading(bool canonical, RecordCodec codec, bool byteOrderMark, bool mixed)
    {
        m_canonical = m_canonical && canonical;
        m_readRevision = m_rows.revision();
        if (m_firstFile) {
            m_codec = codec;
            m_byteOrderMark = byteOrderMark;
        }
        m_mixed = m_mixed || mixed;
    }

    // The encoding rows of their own are written in, and lines read in no
    // encoding for sure are read in; the one an edit box asks what it takes.
    RecordCodec codec() const { return m_codec; }
    // For the file's readers in tests: whether that encoding is UTF-8.
    bool isUtf8() const { return m_codec.kind() == RecordCodec::Kind::Utf8; }
    bool hasByteOrderMark() const { return m_byteOrderMark; }
    // Whether the lines read are in more than one encoding.
    bool mixesEncodings() const { return m_mixed; }
    // In a file of two encodings, the one its lines are in beside the
    // table's: where that cannot store a row, this one may.
    RecordCodec otherCodec() const
    {
        return RecordCodec(m_codec.kind() == RecordCodec::Kind::Utf8 ? RecordCodec::Kind::CodePage949
                                                                     : RecordCodec::Kind::Utf8);
    }

    bool isFileLine(qsizetype n) const { return lineAt(n).size() >= 0; }
    // The encoding of the line row n is, or was read from before it was set;
    // the table's for a row appended.
    RecordCodec rowCodec(qsizetype n) const { return codecOf(lineAt(n)); }
    // Whether file line n has exactly seven fields, as the program writes
    // them; false where the reader did not say.
    bool fileLineHasSevenFields(qsizetype n) const { return lineAt(n).sevenFields(); }
    QByteArrayView fileLine(qsizetype n) const
    {
        const Line &line = lineAt(n);
        return QByteArrayView(m_rows.bytes().constData() + line.begin(), line.size());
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
        m_rows.change([n](QByteArray &, std::vector<Line> &lines, std::deque<Record> &) {
            lines.erase(lines.begin() + (n - 1));
        });
    }

private:
    // size >= 0: bytes [begin, begin + size) of m_bytes, a line of the file
    // in that encoding (a LineEncoding); size < 0: the record m_own[begin],
    // set from a line in that encoding.
    // One word a row, the encoding in two of its bits, so that a roster of
    // any mix costs no more memory than one of a single encoding and a long
    // roster half of what two words would: a row points into 1 GiB of
    // bytes (bytesInReach) at a line of any length within them. A size of
    // all ones stands for -1, a row of the table's own.
    // sevenFields: a line of the file with exactly seven fields, which a
    // save copies as it is, without looking for its commas again.
    static constexpr int beginBits = 30;
    static constexpr int sizeBits = 31;
    static constexpr quint64 beginMask = (quint64(1) << beginBits) - 1;
    static constexpr quint64 sizeMask = (quint64(1) << sizeBits) - 1;
    static_assert(beginBits + sizeBits + 1 + 2 == 64);
    static_assert(bytesInReach == qint64(1) << beginBits && quint64(bytesInReach) < sizeMask);
    // The word is made and read with shifts, not bit-fields, so that the
    // reader adds each row with one store.
    struct Line
    {
        quint64 word;
        qsizetype begin() const { return qsizetype(word & beginMask); }
        qsizetype size() const
        {
            const quint64 size = (word >> beginBits) & sizeMask;
            return size == sizeMask ? -1 : qsizetype(size);
        }
        bool sevenFields() const { return (word >> (beginBits + sizeBits)) & 1; }
        quint64 encoding() const { return word >> (beginBits + sizeBits + 1); }
    };
    static_assert(sizeof(Line) == sizeof(quint64));

    static Line makeLine(qsizetype begin, qsizetype size, quint64 encoding, bool sevenFields = false)
    {
        const quint64 sizeWord = size < 0 ? sizeMask : quint64(size);
        return Line{(quint64(begin) & beginMask) | (sizeWord << beginBits)
                    | (quint64(sevenFields) << (beginBits + sizeBits)) | (encoding << (beginBits + sizeBits + 1))};
    }

    RecordCodec codecOf(const Line &line) const
    {
        switch (LineEncoding(line.encoding())) {
        case LineEncoding::Utf8:
            return RecordCodec(RecordCodec::Kind::Utf8);
        case LineEncoding::CodePage949:
            return RecordCodec(RecordCodec::Kind::CodePage949);
        case LineEncoding::Table:
            break;
        }
        return m_codec;
    }

    // A text to compare fields with, in every encoding: a field read from a
    // file is compared as the bytes its line's encoding gives, a field that
    // holds its own text as text. Under the lossless mappings equal texts
    // are equal bytes and the other way round, so both say the same.
    class Key
    {
    public:
        explicit Key(const QString &text)
            : m_text(text)
        {
            // A text that does not come back from its bytes as the same
            // text equals no field read from a file, whatever its bytes.
            for (const RecordCodec::Kind kind : {RecordCodec::Kind::CodePage949, RecordCodec::Kind::Utf8})
                m_comparable[size_t(kind)] = RecordCodec(kind).encodeExactly(text, &m_bytes[size_t(kind)]);
        }

        const QString &text() const { return m_text; }
        QByteArrayView bytes(RecordCodec codec) const { return m_bytes[size_t(codec.kind())]; }
        bool fileComparable(RecordCodec codec) const { return m_comparable[size_t(codec.kind())]; }

    private:
        QString m_text;
        std::array<QByteArray, 2> m_bytes;
        std::array<bool, 2> m_comparable{};
    };

    bool fieldEquals(qsizetype n, Column column, const Key &key) const
    {
        const Line &line = lineAt(n);
        if (line.size() < 0)
            return m_rows.own()[size_t(line.begin())].column(column) == key.text();
        const RecordCodec codec = codecOf(line);
        if (!key.fileComparable(codec))
            return false;
        // The sizes first: most fields of a long table differ in theirs.
        const QByteArrayView field = fileField(line, column);
        const QByteArrayView wanted = key.bytes(codec);
        return field.size() == wanted.size()
            && (field.isEmpty() || std::memcmp(field.data(), wanted.data(), size_t(field.size())) == 0);
    }

    const Line &lineAt(qsizetype n) const
    {
        Q_ASSERT(n >= 1 && n <= count());
        return m_rows.lines()[size_t(n - 1)];
    }

    // The field's bytes within a line: pieces after the seventh are no
    // field, a missing one is empty.
    QByteArrayView fileField(const Line &line, Column column) const
    {
        // A long line is split once for all its fields: a list asks for
        // each field of a row in turn, and each would be a search through
        // the fields before it.
        if (line.size() > longLine) {
            if (m_splitRevision != m_rows.revision() || m_splitBegin != line.begin() || m_splitSize != line.size()) {
                m_split = fileFields(line);
                m_splitRevision = m_rows.revision();
                m_splitBegin = line.begin();
                m_splitSize = line.size();
            }
            return m_split[size_t(columnIndex(column))];
        }
        const char *p = m_rows.bytes().constData() + line.begin();
        const char *const end = p + line.size();
        for (int c = 0; c < columnIndex(column); ++c) {
            p = static_cast<const char *>(std::memchr(p, ',', size_t(end - p)));
            if (!p)
                return QByteArrayView();
            ++p;
        }
        const char *fieldEnd = static_cast<const char *>(std::memchr(p, ',', size_t(end - p)));
        return QByteArrayView(p, fieldEnd ? fieldEnd : end);
    }

    QString decode(const Line &line, QByteArrayView bytes) const { return codecOf(line).decode(bytes); }

    static std::optional<double> plainNumber(QByteArrayView bytes)
    {
        if (bytes.isEmpty() || bytes.size() > plainDigits)
            return std::nullopt;
        quint64 whole = 0;
        for (const char c : bytes) {
            if (c < '0' || c > '9')
                return std::nullopt;
            whole = whole * 10 + quint64(c - '0');
        }
        return double(whole);
    }

    // All fields of a line in one pass. A missing field is empty at the
    // line's end, so that every field is a part of the table's bytes, as a
    // FieldText takes it.
    std::array<QByteArrayView, recordFieldCount> fileFields(const Line &line) const
    {
        std::array<QByteArrayView, recordFieldCount> fields;
        const char *p = m_rows.bytes().constData() + line.begin();
        const char *const end = p + line.size();
        for (size_t c = 0; c < fields.size(); ++c) {
            const char *fieldEnd = static_cast<const char *>(std::memchr(p, ',', size_t(end - p)));
            fields[c] = QByteArrayView(p, fieldEnd ? fieldEnd : end);
            p = fieldEnd ? fieldEnd + 1 : end;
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
        const std::vector<Line> &lines() const { return m_lines; }
        const std::deque<Record> &own() const { return m_own; }
        quint64 revision() const { return m_revision; }

        // Calls change(bytes, lines, own) and returns what it returns.
        template <typename Change>
        decltype(auto) change(Change &&change)
        {
            m_revision = nextTableRevision();
            return change(m_bytes, m_lines, m_own);
        }

        // Room for more rows is no change.
        void reserve(qsizetype size) { m_lines.reserve(size_t(size)); }

        // Only for rows that are again exactly what they were at revision.
        void restoreRevision(quint64 revision) { m_revision = revision; }

    private:
        QByteArray m_bytes;
        // A row is one of these, so that reading a file adds each line with
        // a store, not a call.
        std::vector<Line> m_lines;
        // Records that rows hold as their own texts; a row set again takes a
        // new one, and the old stays until the table goes.
        std::deque<Record> m_own;
        quint64 m_revision = 0;
    };

public:
    // A row as the table holds it: a row read from a file as its line's own
    // bytes in their encoding, whatever they decode to, a row set or
    // appended as its texts. An undo puts back exactly the row a change took.
    class StoredRow
    {
    public:
        StoredRow() = default;

    private:
        friend class RecordTable;
        Line line = makeLine(0, -1, 0);
        Record own;
    };

    // 1 <= n <= count().
    StoredRow storedRow(qsizetype n) const
    {
        StoredRow stored;
        stored.line = lineAt(n);
        if (stored.line.size() < 0)
            stored.own = m_rows.own()[size_t(stored.line.begin())];
        return stored;
    }

    // Puts a stored row in as row n, 1 <= n <= count() + 1; the rows from n
    // on move down by one.
    void insertStoredRow(qsizetype n, const StoredRow &stored)
    {
        Q_ASSERT(n >= 1 && n <= count() + 1);
        m_rows.change([&](QByteArray &, std::vector<Line> &lines, std::deque<Record> &own) {
            lines.insert(lines.begin() + (n - 1), restored(stored, own));
        });
    }

    // Makes row n the stored row, 1 <= n <= count().
    void setStoredRow(qsizetype n, const StoredRow &stored)
    {
        Q_ASSERT(n >= 1 && n <= count());
        m_rows.change([&](QByteArray &, std::vector<Line> &lines, std::deque<Record> &own) {
            lines[size_t(n - 1)] = restored(stored, own);
        });
    }

    // After an undo or a redo has given the table back exactly the rows it
    // held at revision: the table is again what it was then, so that a
    // save, or a file left as read, takes it as it took it then.
    void restoreRevision(quint64 revision)
    {
        m_rows.restoreRevision(revision);
    }

private:
    static Line restored(const StoredRow &stored, std::deque<Record> &own)
    {
        if (stored.line.size() >= 0)
            return stored.line;
        own.push_back(stored.own);
        return makeLine(qsizetype(own.size() - 1), -1, stored.line.encoding());
    }

    static constexpr qsizetype longLine = 4096;

    Rows m_rows;
    // The fields of the long line last asked for, at that revision: the
    // bytes may move when the table changes.
    mutable quint64 m_splitRevision = 0;
    mutable qsizetype m_splitBegin = -1;
    mutable qsizetype m_splitSize = -1;
    mutable std::array<QByteArrayView, recordFieldCount> m_split{};
    bool m_canonical = false;
    bool m_firstFile = false;
    RecordCodec m_codec;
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
