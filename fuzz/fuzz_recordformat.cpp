// For any bytes: loading a record file gives the fields its lines hold, read
// by a decoder of our own for each encoding; every question the table
// answers (a field, its start, its stats, its row, whether two categories
// are one) agrees with that reading; saving gives exactly the lines the
// format keeps, and saving again, after edits and a removal, writes what the
// format writes for them.
//
// Run by hand for longer than the test script does, on one worker a core:
//   build-fuzz/fuzz/fuzz_recordformat -max_len=512 -dict=fuzz/records.dict -workers=6 -jobs=6 \
//       corpus-copy/ fuzz/corpus/
// Half a kilobyte holds a score of lines of every kind; a longer input costs
// in proportion, and reaches other code only from the 4 KiB where a line is
// split once for all its fields: a second run with -max_len=20000 and the
// corpus's long-line seeds goes there.

#include "cp949fromconverter.h"
#include "fieldtext.h"
#include "jobfit.h"
#include "recordformat.h"
#include "recordtable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QLatin1Char>
#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// The tables check every row number they are given (Q_ASSERT): under the
// fuzzer those checks are the point, so a build without them is no fuzz build.
#if defined(NDEBUG) || defined(QT_NO_DEBUG)
#error "the fuzz target is built with assertions on: no NDEBUG, no QT_NO_DEBUG"
#endif

namespace {

[[noreturn]] void fail(const char *what, QByteArrayView input, QByteArrayView got)
{
    std::fprintf(stderr, "%s\ninput:    %s\nobtained: %s\n", what, input.toByteArray().toHex(' ').constData(),
                 got.toByteArray().toHex(' ').constData());
    std::abort();
}

// Code page 949 as the converter the program's built-in table is generated
// from has it, looked up afresh here: a fault in the program's table or in
// its decoder shows as a difference.
struct CodePage
{
    static constexpr int leadFirst = 0x81;
    static constexpr int leadLast = 0xFE;
    static constexpr int trailFirst = 0x41;
    static constexpr int trailLast = 0xFE;
    static constexpr int trailCount = trailLast - trailFirst + 1;
    static constexpr char16_t standInBase = 0xF780;

    std::vector<char16_t> pairs;
    std::vector<quint16> back = std::vector<quint16>(0x10000, 0);

    CodePage()
        : pairs(cp949PairsFromConverter())
    {
        if (pairs.empty()) {
            std::fprintf(stderr, "this Qt has no windows-949 converter: no reference to check with\n");
            std::abort();
        }
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (pairs[i])
                back[pairs[i]] = quint16((leadFirst + int(i) / trailCount) << 8 | (trailFirst + int(i) % trailCount));
        }
    }

    // A byte from 0x80 that starts no character stands for itself, as a
    // private-use character.
    void decode(QByteArrayView bytes, std::u16string &out) const
    {
        out.clear();
        const auto *p = reinterpret_cast<const quint8 *>(bytes.data());
        const auto *const end = p + bytes.size();
        while (p != end) {
            const quint8 b = *p;
            if (b < 0x80) {
                out += char16_t(b);
                ++p;
                continue;
            }
            if (b >= leadFirst && b <= leadLast && p + 1 != end && p[1] >= trailFirst && p[1] <= trailLast) {
                if (const char16_t c = pairs[size_t((b - leadFirst) * trailCount + p[1] - trailFirst)]) {
                    out += c;
                    p += 2;
                    continue;
                }
            }
            out += char16_t(standInBase + b - 0x80);
            ++p;
        }
    }

    bool encodeAppend(QStringView text, QByteArray &out) const
    {
        for (const QChar qc : text) {
            const char16_t c = qc.unicode();
            if (c < 0x80)
                out += char(c);
            else if (c >= standInBase && c < standInBase + 0x80)
                out += char(c - standInBase + 0x80);
            else if (const quint16 pair = back[c])
                out += char(pair >> 8), out += char(pair & 0xFF);
            else
                return false;
        }
        return true;
    }
};

const CodePage &codePage()
{
    static const CodePage table;
    return table;
}

bool isStandIn(char16_t c)
{
    return c >= CodePage::standInBase && c < CodePage::standInBase + 0x80;
}

// UTF-8 as RFC 3629 has it: no overlong form, no surrogate, nothing beyond
// U+10FFFF. A U+FFFD is valid where the bytes hold EF BF BD.
enum class Utf8Form { Ascii, Narrow, Wide, Invalid };

Utf8Form utf8Form(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const quint8 *>(bytes.data());
    const auto *const end = p + bytes.size();
    Utf8Form form = Utf8Form::Ascii;
    auto continues = [&](qsizetype k) { return end - p > k && (p[k] & 0xC0) == 0x80; };
    while (p != end) {
        const quint8 b = *p;
        if (b < 0x80) {
            ++p;
        } else if (b >= 0xC2 && b <= 0xDF && continues(1)) {
            p += 2;
            if (form == Utf8Form::Ascii)
                form = Utf8Form::Narrow;
        } else if (b >= 0xE0 && b <= 0xEF && continues(1) && continues(2) && !(b == 0xE0 && p[1] < 0xA0)
                   && !(b == 0xED && p[1] >= 0xA0)) {
            p += 3;
            form = Utf8Form::Wide;
        } else if (b >= 0xF0 && b <= 0xF4 && continues(1) && continues(2) && continues(3)
                   && !(b == 0xF0 && p[1] < 0x90) && !(b == 0xF4 && p[1] >= 0x90)) {
            p += 4;
            form = Utf8Form::Wide;
        } else {
            return Utf8Form::Invalid;
        }
    }
    return form;
}

// Only for bytes utf8Form found valid.
void decodeUtf8(QByteArrayView bytes, std::u16string &out)
{
    out.clear();
    const auto *p = reinterpret_cast<const quint8 *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p != end) {
        const quint8 b = *p;
        char32_t c;
        if (b < 0x80) {
            c = b;
            p += 1;
        } else if (b < 0xE0) {
            c = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
            p += 2;
        } else if (b < 0xF0) {
            c = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            p += 3;
        } else {
            c = char32_t(b & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            p += 4;
        }
        if (c < 0x10000) {
            out += char16_t(c);
        } else {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
}

void decodeAs(bool utf8, QByteArrayView bytes, std::u16string &out)
{
    if (utf8)
        decodeUtf8(bytes, out);
    else
        codePage().decode(bytes, out);
}

bool encodeAppendAs(bool utf8, QStringView text, QByteArray &out)
{
    if (utf8) {
        out += text.toUtf8(); // decoded text holds no lone surrogate
        return true;
    }
    return codePage().encodeAppend(text, out);
}

// A kept line (one with a ","), cut into its fields by the oracle itself:
// pieces after the seventh are dropped, missing ones are empty.
struct Line
{
    QByteArrayView bytes;
    std::array<QByteArrayView, recordFieldCount> fields;
    bool utf8 = false;
};

void splitLines(QByteArrayView bytes, std::vector<Line> &lines)
{
    lines.clear();
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView text = bytes.sliced(pos, end - pos);
        if (text.contains(',')) {
            Line line;
            line.bytes = text;
            qsizetype from = 0;
            for (int c = 0; c < recordFieldCount && from <= text.size(); ++c) {
                qsizetype to = text.indexOf(',', from);
                if (to < 0)
                    to = text.size();
                line.fields[size_t(c)] = text.sliced(from, to - from);
                from = to + 1;
            }
            lines.push_back(line);
        }
        // CR LF, a lone CR or a lone LF.
        pos = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
    }
}

void appendKeptLine(const Line &line, QByteArray &out)
{
    for (int c = 0; c < recordFieldCount; ++c) {
        if (c > 0)
            out += ',';
        out += line.fields[size_t(c)];
    }
    out += "\r\n";
}

// The encodings the format must find for the file: valid UTF-8 throughout
// is UTF-8 with a character of three or four bytes (or a byte-order mark and
// any character beyond ASCII) and code page 949 otherwise; any other file
// has each kept line in the encoding its bytes show, the undecided ones in
// the encoding of most lines, and lines valid in both in code page 949 where
// no line is UTF-8 alone. Sets each line's own.
struct Encodings
{
    bool mark = false;
    bool utf8 = false;
    bool mixed = false;
};

Encodings findEncodings(QByteArrayView body, bool mark, std::vector<Line> &lines)
{
    Encodings e;
    e.mark = mark;
    const Utf8Form whole = utf8Form(body);
    if (whole != Utf8Form::Invalid) {
        e.utf8 = whole == Utf8Form::Wide || (whole == Utf8Form::Narrow && mark);
        for (Line &line : lines)
            line.utf8 = e.utf8;
        return e;
    }
    qsizetype utf8Lines = 0;
    qsizetype codePageLines = 0;
    static std::vector<signed char> own; // 1 UTF-8, 0 code page 949, -1 the table's
    own.clear();
    for (const Line &line : lines) {
        const Utf8Form form = utf8Form(line.bytes);
        const int which = form == Utf8Form::Wide || (form == Utf8Form::Narrow && mark) ? 1
            : form == Utf8Form::Invalid                                                ? 0
                                                                                       : -1;
        utf8Lines += which == 1;
        codePageLines += which == 0;
        own.push_back(static_cast<signed char>(which));
    }
    // A line UTF-8 reads may be code page 949 all the same: where code page
    // 949 reads every such line without a stand-in and some line is code
    // page 949 alone, the file is code page 949 throughout.
    if (utf8Lines > 0 && codePageLines > 0) {
        bool allEither = true;
        static std::u16string text;
        for (size_t i = 0; allEither && i < lines.size(); ++i) {
            if (own[i] == 1) {
                codePage().decode(lines[i].bytes, text);
                allEither = std::none_of(text.begin(), text.end(), isStandIn);
            }
        }
        if (allEither) {
            std::replace(own.begin(), own.end(), static_cast<signed char>(1), static_cast<signed char>(0));
            codePageLines += utf8Lines;
            utf8Lines = 0;
        }
    }
    e.utf8 = utf8Lines > codePageLines || (utf8Lines == codePageLines && mark);
    e.mixed = utf8Lines > 0 && codePageLines > 0;
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].utf8 = own[i] < 0 ? e.utf8 : own[i] == 1;
    return e;
}

// Buffers kept from one input to the next, so that the oracle allocates
// next to nothing of its own.
struct Oracle
{
    std::vector<Line> lines;
    std::vector<Line> savedLines;
    std::u16string text;
    std::u16string other;
    QByteArray expected;
    QByteArray bytes;
    QByteArray lineBytes;
};

QStringView view(const std::u16string &s)
{
    return QStringView(s.data(), qsizetype(s.size()));
}

template <typename Record>
Record recordOf(const Line &line, std::u16string &buffer)
{
    using Column = typename Record::Column;
    Record record;
    for (int c = 1; c <= recordFieldCount; ++c) {
        decodeAs(line.utf8, line.fields[size_t(c - 1)], buffer);
        record.column(Column(c)) = view(buffer).toString();
    }
    return record;
}

// The bytes a row of its own is written as: in the table's encoding (or, in
// a file of both, the other where that one cannot hold it), but a row that
// holds stand-ins in the encoding its line was read in, where they are its
// very bytes; false where neither may hold it.
template <typename Record>
bool ownRowBytes(const Record &record, bool lineUtf8, const Encodings &e, QByteArray &out, bool *usedUtf8 = nullptr)
{
    using Column = typename Record::Column;
    bool standIns = false;
    for (int c = 1; c <= recordFieldCount; ++c) {
        for (const QChar ch : record.column(Column(c)))
            standIns = standIns || isStandIn(ch.unicode());
    }
    const auto encodeIn = [&](bool utf8) {
        QByteArray bytes;
        for (int c = 1; c <= recordFieldCount; ++c) {
            if (c > 1)
                bytes += ',';
            if (!encodeAppendAs(utf8, record.column(Column(c)), bytes))
                return false;
        }
        out = bytes;
        return true;
    };
    const bool first = standIns ? lineUtf8 : e.utf8;
    if (encodeIn(first)) {
        if (usedUtf8)
            *usedUtf8 = first;
        return true;
    }
    if (usedUtf8)
        *usedUtf8 = !first;
    return !standIns && e.mixed && encodeIn(!first);
}

// A field as the edit panel holds it: its text, a start of at least the
// first units (the bytes after them may be cut), and whether it is longer.
void checkFieldText(const FieldText &field, QStringView whole, qsizetype units, QByteArrayView input,
                    QByteArrayView bytes)
{
    if (field.isNull() || field.text() != whole)
        fail("a field's text is not the text of its bytes", input, bytes);
    const QString start = field.textStart(units);
    const qsizetype wanted = qMin(units, whole.size());
    if (start.size() < wanted || QStringView(start).first(wanted) != whole.first(wanted))
        fail("a field's start is not its first units", input, bytes);
    if (field.surelyLongerThan(units) && whole.size() <= units)
        fail("a field is said to be longer than it is", input, bytes);
}

template <typename Table>
void checkRow(const Table &table, qsizetype n, const Line &line, const std::vector<Line> &lines, QByteArrayView input,
              bool fully, Oracle &o)
{
    using Record = typename Table::RecordType;
    using Column = typename Table::Column;
    const qsizetype count = qsizetype(lines.size());
    const quint8 pick = quint8(input[n % input.size()]);
    for (int c = 1; c <= recordFieldCount; ++c) {
        decodeAs(line.utf8, line.fields[size_t(c - 1)], o.text);
        if (table.field(n, Column(c)) != view(o.text))
            fail("a field is not the text of its bytes in its line's encoding", input, line.fields[size_t(c - 1)]);
    }
    if (!fully)
        return;

    // The start of a field, as a list cell shows a long one.
    const int column = 1 + pick % recordFieldCount;
    const qsizetype units = pick % 9;
    decodeAs(line.utf8, line.fields[size_t(column - 1)], o.text);
    const QString start = table.fieldStart(n, Column(column), units);
    const QStringView whole = view(o.text);
    if (start != whole.first(qMin(units, whole.size())))
        fail("the start of a field is not its first units", input, line.fields[size_t(column - 1)]);

    const StatTexts stats = table.stats(n);
    for (int s = 0; s < statCount; ++s) {
        decodeAs(line.utf8, line.fields[size_t(firstStatColumn + s - 1)], o.text);
        if (stats[size_t(s)] != view(o.text))
            fail("a stat is not the text of its field", input, line.bytes);
    }

    // The stats read as numbers straight from the bytes: exactly those whose
    // text is one to fifteen ASCII digits, and as the number the comparison
    // reads from that text, whatever the separator.
    const PlainStats plain = table.plainStats(n);
    for (int s = 0; s < statCount; ++s) {
        const QString &text = stats[size_t(s)];
        const bool digits = !text.isEmpty() && text.size() <= 15
            && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (plain[size_t(s)].has_value() != digits)
            fail("a stat is read from the bytes as a number when its text is not plain digits, or the other way",
                 input, line.fields[size_t(firstStatColumn + s - 1)]);
        if (digits && *plain[size_t(s)] != double(text.toULongLong()))
            fail("a stat read from the bytes is not the number of its digits", input,
                 line.fields[size_t(firstStatColumn + s - 1)]);
    }
    const QChar separator = pick % 2 ? QChar(u',') : QChar(u'.');
    if (statNumbers(table, n, separator) != statNumbers(stats, separator))
        fail("a row's stats do not compare as their texts", input, line.bytes);

    // The fields as the edit panel takes them, each decoded when asked.
    const std::array<FieldText, recordFieldCount> texts = table.fieldTexts(n);
    const std::array<FieldText, recordFieldCount> again = table.fieldTexts(n);
    for (int c = 1; c <= recordFieldCount; ++c) {
        decodeAs(line.utf8, line.fields[size_t(c - 1)], o.text);
        checkFieldText(texts[size_t(c - 1)], view(o.text), units, input, line.fields[size_t(c - 1)]);
        if (!texts[size_t(c - 1)].sameAs(again[size_t(c - 1)]))
            fail("a field read from the file is not the same field when asked again", input, line.bytes);
    }

    Record record = recordOf<Record>(line, o.text);
    if (!(table.row(n) == record) || !table.rowEquals(n, record))
        fail("a row is not its fields", input, line.bytes);
    record.column(Column(column)) += QLatin1Char('x');
    if (table.rowEquals(n, record))
        fail("a row equals fields it does not hold", input, line.bytes);

    // Whether this row's category is another's, as the fit asks.
    const qsizetype m = 1 + qsizetype(pick) * 7 % count;
    decodeAs(line.utf8, line.fields[1], o.text);
    decodeAs(lines[size_t(m - 1)].utf8, lines[size_t(m - 1)].fields[1], o.other);
    // The second field: the roster's category, the job table's title.
    constexpr Column second = columnAt<Column>(1);
    if (table.fieldIs(n, second, table.field(m, second)) != (o.text == o.other))
        fail("two categories compared wrong", input, line.bytes);
}

// A row that holds texts of its own, set or appended in memory, answers
// every question with those texts, as a row read from the file does.
template <typename Table>
void checkOwnRow(const Table &table, qsizetype n, const typename Table::RecordType &record, QByteArrayView input)
{
    using Column = typename Table::Column;
    for (int c = 1; c <= recordFieldCount; ++c) {
        if (table.field(n, Column(c)) != record.column(Column(c)))
            fail("a field of a row edited in memory is not its text", input, record.column(Column(c)).toUtf8());
    }
    const quint8 pick = quint8(input[n % input.size()]);
    const int column = 1 + pick % recordFieldCount;
    const qsizetype units = pick % 9;
    const QString &whole = record.column(Column(column));
    const QString start = table.fieldStart(n, Column(column), units);
    if (start != whole.first(qMin(units, whole.size())))
        fail("the start of a field edited in memory is not its first units", input, whole.toUtf8());
    const StatTexts stats = table.stats(n);
    for (int s = 0; s < statCount; ++s) {
        if (stats[size_t(s)] != record.stat(s))
            fail("a stat of a row edited in memory is not its text", input, {});
    }
    const PlainStats plain = table.plainStats(n);
    if (std::any_of(plain.begin(), plain.end(), [](const std::optional<double> &v) { return v.has_value(); }))
        fail("a row edited in memory reads a stat as a number without its text", input, {});
    const QChar separator = pick % 2 ? QChar(u',') : QChar(u'.');
    if (statNumbers(table, n, separator) != statNumbers(stats, separator))
        fail("a row edited in memory does not compare as its texts", input, {});
    if (!table.rowEquals(n, record) || !(table.row(n) == record))
        fail("a row edited in memory is not its texts", input, {});
    const std::array<FieldText, recordFieldCount> texts = table.fieldTexts(n);
    for (int c = 1; c <= recordFieldCount; ++c)
        checkFieldText(texts[size_t(c - 1)], record.column(Column(c)), units, input, {});
}

template <typename Table>
void checkTable(QByteArrayView input, Oracle &o)
{
    using Column = typename Table::Column;
    // The first and the last field of a row.
    constexpr Column first = columnAt<Column>(0);
    constexpr Column last = columnAt<Column>(recordFieldCount - 1);
    using Record = typename Table::RecordType;
    Table loaded;
    RecordFormat::parse(input.toByteArray(), loaded);

    const bool mark = input.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = mark ? input.sliced(3) : input;
    splitLines(body, o.lines);
    const Encodings e = findEncodings(body, mark, o.lines);
    const qsizetype count = qsizetype(o.lines.size());

    if (loaded.isUtf8() != e.utf8)
        fail(e.utf8 ? "a UTF-8 file not read as UTF-8" : "a code page 949 file read as UTF-8", input, {});
    if (loaded.hasByteOrderMark() != e.mark)
        fail("the byte-order mark not found", input, {});
    if (loaded.mixesEncodings() != e.mixed)
        fail(e.mixed ? "a file of both encodings not found so" : "a file of one encoding taken for both", input, {});
    if (loaded.count() != count)
        fail("not a row for every line with a comma", input, {});
    // Every field of every row; the other questions of about eight rows,
    // spread over the file from both ends, as their answers come from the
    // same code for every row and each costs a text of its own.
    const qsizetype stride = std::max<qsizetype>(1, count / 8);
    for (qsizetype n = 1; n <= count; ++n) {
        const bool fully = n == 1 || n == count || n % stride == 0;
        checkRow(loaded, n, o.lines[size_t(n - 1)], o.lines, input, fully, o);
    }

    // The rows that hold a field's text, as the job list and the fit look
    // them up: the oracle's texts compared one by one.
    if (count > 0) {
        const quint8 pick = quint8(input[input.size() - 1]);
        const int column = 1 + pick % recordFieldCount;
        const qsizetype m = 1 + qsizetype(pick) * 5 % count;
        const QString wanted = loaded.field(m, typename Table::Column(column));
        QList<qsizetype> holding;
        for (qsizetype n = 1; n <= count; ++n) {
            decodeAs(o.lines[size_t(n - 1)].utf8, o.lines[size_t(n - 1)].fields[size_t(column - 1)], o.text);
            if (view(o.text) == wanted)
                holding.append(n);
        }
        if (loaded.rowsWith(typename Table::Column(column), wanted) != holding)
            fail("the rows that hold a text are not those whose field is it", input, {});
        if (loaded.firstRowWith(typename Table::Column(column), wanted) != holding.value(0, 0))
            fail("the first row that holds a text is another", input, {});
    }

    QByteArray saved;
    QString problem;
    if (!RecordFormat::serialize(loaded, saved, &problem))
        fail(qPrintable(QStringLiteral("text read from a file could not be written: ") + problem), input, {});
    QByteArray &kept = o.expected;
    kept.clear();
    if (mark)
        kept += "\xEF\xBB\xBF";
    for (const Line &line : o.lines)
        appendKeptLine(line, kept);
    if (saved != kept)
        fail("the save is not the lines the format keeps", input, saved);

    Table reloaded;
    RecordFormat::parse(saved, reloaded);
    // Dropping what the format drops can leave a file whose lines read in
    // other encodings (the bytes that were not UTF-8 are gone), or that now
    // begins with a byte-order mark (the empty lines before it are gone):
    // its bytes are still the same, as the second save shows.
    {
        const bool savedMark = saved.startsWith("\xEF\xBB\xBF");
        const QByteArrayView savedBody = QByteArrayView(saved).sliced(savedMark ? 3 : 0);
        splitLines(savedBody, o.savedLines);
        const Encodings again = findEncodings(savedBody, savedMark, o.savedLines);
        bool sameEncodings = again.utf8 == e.utf8 && again.mark == e.mark && again.mixed == e.mixed
            && o.savedLines.size() == o.lines.size();
        for (size_t i = 0; sameEncodings && i < o.lines.size(); ++i)
            sameEncodings = o.savedLines[i].utf8 == o.lines[i].utf8;
        if (sameEncodings && !(reloaded == loaded))
            fail("loading the save gives other rows", input, saved);
    }
    QByteArray savedAgain;
    if (!RecordFormat::serialize(reloaded, savedAgain, &problem) || savedAgain != saved)
        fail("the second save differs from the first", saved, savedAgain);
    if (count == 0)
        return;

    // A removal, where the table has one: the rows after it move up, and
    // the save drops its line alone.
    if constexpr (std::is_same_v<Table, IdolTable>) {
        const qsizetype gone = 1 + qsizetype(quint8(input[0])) % count;
        Table removed = loaded;
        removed.remove(gone);
        if (removed.count() != count - 1)
            fail("a removal does not take one row", input, {});
        for (qsizetype n : {gone - 1, gone, count - 1}) {
            if (n < 1 || n > count - 1)
                continue;
            const Line &line = o.lines[size_t(n < gone ? n - 1 : n)];
            for (int c = 1; c <= recordFieldCount; ++c) {
                decodeAs(line.utf8, line.fields[size_t(c - 1)], o.text);
                if (removed.field(n, Column(c)) != view(o.text))
                    fail("a row after a removal is not the line that follows", input, line.bytes);
            }
        }
        o.expected.clear();
        if (mark)
            o.expected += "\xEF\xBB\xBF";
        for (qsizetype n = 1; n <= count; ++n) {
            if (n != gone)
                appendKeptLine(o.lines[size_t(n - 1)], o.expected);
        }
        QByteArray removedSaved;
        if (!RecordFormat::serialize(removed, removedSaved, &problem) || removedSaved != o.expected)
            fail("the save after a removal is not the other lines", o.expected, removedSaved);
    }

    // The program edits the roster alone; the job table is only read and
    // written back, as checked above.
    if constexpr (!std::is_same_v<Table, IdolTable>)
        return;

    // An undo's steps, as the window takes them: a row deleted and given
    // back, a row set and given back, each with the revision it had before;
    // the table is then again the table as read, and saves as it did. A
    // redo gives back the row as set, and a row of its own comes back too.
    if constexpr (std::is_same_v<Table, IdolTable>) {
        Table undone = loaded;
        const quint64 read = undone.revision();
        const qsizetype k = 1 + qsizetype(quint8(input[input.size() / 2])) % count;
        const auto stored = undone.storedRow(k);
        undone.remove(k);
        undone.insertStoredRow(k, stored);
        if (undone.revision() == read)
            fail("a row given back did not move the revision", input, {});
        undone.restoreRevision(read);
        Record changed = undone.row(k);
        changed.stat(0) += QLatin1Char('9');
        undone.setRow(k, changed);
        const auto set = undone.storedRow(k);
        const quint64 afterSet = undone.revision();
        undone.setStoredRow(k, stored);
        undone.restoreRevision(read);
        if (!(undone == loaded))
            fail("a table given back its rows is not the table as read", input, {});
        QByteArray undoneSaved;
        if (!RecordFormat::serialize(undone, undoneSaved, &problem) || undoneSaved != saved)
            fail("a table given back its rows does not save as read", saved, undoneSaved);
        undone.setStoredRow(k, set);
        undone.restoreRevision(afterSet);
        checkOwnRow(undone, k, changed, input);
        const auto own = undone.storedRow(k);
        undone.remove(k);
        undone.insertStoredRow(k, own);
        checkOwnRow(undone, k, changed, input);
        if (undone.count() != count)
            fail("an undo changed the number of rows", input, {});
    }

    // Rows that hold their own texts beside rows that are still the file's
    // lines: about every eighth row is set to the fields the oracle read,
    // the first of them is edited twice, and a row is appended.
    Table mixed = loaded;
    QByteArray &expected = o.expected;
    expected.clear();
    if (mark)
        expected += "\xEF\xBB\xBF";
    qsizetype next = 1;
    bool editedTwice = false;
    for (qsizetype n = 1; n <= count; ++n) {
        const Line &line = o.lines[size_t(n - 1)];
        if (n != next) {
            appendKeptLine(line, expected);
            continue;
        }
        next += stride + qsizetype(quint8(input[(n - 1) % input.size()])) % 3;
        Record record = recordOf<Record>(line, o.text);
        mixed.setRow(n, record);
        checkOwnRow(mixed, n, record, input);
        // An edited row takes its own texts in its line's encoding: its
        // bytes, where that encoding is the table's.
        bool inUtf8 = false;
        if (!ownRowBytes(record, line.utf8, e, o.bytes, &inUtf8))
            fail("a row read from the file cannot be written set", input, line.bytes);
        if (inUtf8 == line.utf8) {
            o.lineBytes.clear();
            appendKeptLine(line, o.lineBytes);
            o.lineBytes.chop(2);
            if (o.bytes != o.lineBytes)
                fail("a row set to its own fields is not its bytes", o.lineBytes, o.bytes);
        }
        if (!editedTwice) {
            editedTwice = true;
            decodeAs(o.lines.back().utf8, o.lines.back().fields[1], o.text);
            mixed.edit(n).column(first) = view(o.text).toString();
            mixed.edit(n).column(last) = QStringLiteral("가수");
            record.column(first) = view(o.text).toString();
            record.column(last) = QStringLiteral("가수");
            if (!mixed.rowEquals(n, record) || mixed.field(n, first) != record.column(first))
                fail("a row edited twice does not hold its last texts", input, line.bytes);
            checkOwnRow(mixed, n, record, input);
            if (!ownRowBytes(record, line.utf8, e, o.bytes)) {
                // Neither encoding holds it: the save must refuse.
                QByteArray refused;
                if (RecordFormat::serialize(mixed, refused, &problem))
                    fail("a row the file cannot hold was written", input, refused);
                return;
            }
        }
        expected += o.bytes + "\r\n";
    }
    Record added;
    decodeAs(o.lines.back().utf8, o.lines.back().fields[1], o.text);
    added.column(first) = view(o.text).toString();
    decodeAs(o.lines.front().utf8, o.lines.front().fields[0], o.text);
    added.column(last) = view(o.text).toString();
    mixed.append() = added;
    checkOwnRow(mixed, count + 1, added, input);
    const bool ok = ownRowBytes(added, e.utf8, e, o.bytes);
    QByteArray mixedSaved;
    const bool written = RecordFormat::serialize(mixed, mixedSaved, &problem);
    if (written != ok)
        fail(ok ? "a row of its own could not be written" : "a row the file cannot hold was written", input,
             mixedSaved);
    if (ok && mixedSaved != expected + o.bytes + "\r\n")
        fail("rows of their own are not written as the format writes them", expected + o.bytes + "\r\n",
             mixedSaved);
    if (mixed.count() != count + 1 || !mixed.rowEquals(count + 1, added))
        fail("an appended row reads back other fields", input, mixedSaved);

}

} // namespace

// Most of an input's cost under ASan was recording where each short-lived
// text was allocated and keeping freed memory aside: a report still shows
// where the fault is, and ASAN_OPTIONS=malloc_context_size=30 on the
// command line brings the allocation's stack back when reproducing one.
extern "C" const char *__asan_default_options()
{
    return "malloc_context_size=0:quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Oracle oracle;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkTable<StatTable>(input, oracle);
    checkTable<IdolTable>(input, oracle);
    return 0;
}
