// For any bytes: loading a record file and saving it gives exactly the lines
// the format keeps, and loading and saving that again changes nothing.
//
// Run by hand for longer than the test script does:
//   build-fuzz/fuzz/fuzz_recordformat -dict=fuzz/records.dict corpus-copy/ fuzz/corpus/

#include "codepage949.h"
#include "recordformat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The tables check every row number they are given (Q_ASSERT): under the
// fuzzer those checks are the point, so a build without them is no fuzz build.
#if defined(NDEBUG) || defined(QT_NO_DEBUG)
#error "the fuzz target is built with assertions on: no NDEBUG, no QT_NO_DEBUG"
#endif

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &input, const QByteArray &got)
{
    std::fprintf(stderr, "%s\ninput:    %s\nobtained: %s\n", what, input.toHex(' ').constData(),
                 got.toHex(' ').constData());
    std::abort();
}

// What a save must write for these file bytes, worked out on the bytes alone:
// each line with a "," as its first seven fields (empty ones added) and CR LF.
QByteArray keptLines(QByteArrayView bytes)
{
    QByteArray out;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView line = bytes.sliced(pos, end - pos);
        if (line.contains(',')) {
            QList<QByteArray> fields = line.toByteArray().split(',');
            fields.resize(7);
            out += fields.join(',');
            out += "\r\n";
        }
        // CR LF, a lone CR or a lone LF.
        pos = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
    }
    return out;
}

// The lines of the bytes that the format keeps (those with a ","), as
// views, in file order.
QList<QByteArrayView> keptLineViews(QByteArrayView bytes)
{
    QList<QByteArrayView> lines;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView line = bytes.sliced(pos, end - pos);
        if (line.contains(','))
            lines.append(line);
        pos = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
    }
    return lines;
}

qsizetype countOf(QByteArrayView bytes, QByteArrayView what)
{
    qsizetype count = 0;
    for (qsizetype at = bytes.indexOf(what); at >= 0; at = bytes.indexOf(what, at + what.size()))
        ++count;
    return count;
}

// What UTF-8 makes of bytes, worked out with Qt's own decoder rather than
// the program's: valid when the decoder saw no error and every U+FFFD it
// gave is one the bytes hold themselves (EF BF BD), not one it put in for a
// broken sequence.
enum class Utf8Form { Ascii, Narrow, Wide, Invalid };

Utf8Form utf8Form(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.count(QChar(QChar::ReplacementCharacter)) != countOf(bytes, "\xEF\xBF\xBD"))
        return Utf8Form::Invalid;
    // A character from U+0800 up is a sequence of three or four bytes.
    bool narrow = false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x800)
            return Utf8Form::Wide;
        narrow = narrow || c.unicode() >= 0x80;
    }
    return narrow ? Utf8Form::Narrow : Utf8Form::Ascii;
}

QString decodeAs(bool utf8, QByteArrayView bytes)
{
    if (!utf8)
        return CodePage949::decode(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// The encodings the format must find for the file: valid UTF-8 throughout
// is UTF-8 with a character of three or four bytes (or a byte-order mark and
// any character beyond ASCII) and code page 949 otherwise; any other file
// has each kept line in the encoding its bytes show, the undecided ones in
// the encoding of most lines.
struct Encodings
{
    bool mark = false;
    bool utf8 = false;
    bool mixed = false;
    QList<bool> lineUtf8;
};

Encodings expectedEncodings(QByteArrayView input)
{
    Encodings e;
    e.mark = input.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = e.mark ? input.sliced(3) : input;
    const QList<QByteArrayView> lines = keptLineViews(body);
    const Utf8Form whole = utf8Form(body);
    if (whole != Utf8Form::Invalid) {
        e.utf8 = whole == Utf8Form::Wide || (whole == Utf8Form::Narrow && e.mark);
        e.lineUtf8 = QList<bool>(lines.size(), e.utf8);
        return e;
    }
    QList<int> own; // 1 UTF-8, 0 code page 949, -1 the table's
    qsizetype utf8Lines = 0;
    qsizetype codePageLines = 0;
    for (const QByteArrayView line : lines) {
        const Utf8Form form = utf8Form(line);
        const int which = form == Utf8Form::Wide || (form == Utf8Form::Narrow && e.mark) ? 1
            : form == Utf8Form::Invalid                                                  ? 0
                                                                                         : -1;
        utf8Lines += which == 1;
        codePageLines += which == 0;
        own.append(which);
    }
    e.utf8 = utf8Lines > codePageLines || (utf8Lines == codePageLines && e.mark);
    e.mixed = utf8Lines > 0 && codePageLines > 0;
    for (const int which : own)
        e.lineUtf8.append(which < 0 ? e.utf8 : which == 1);
    return e;
}

QByteArray encodeAs(bool utf8, const QString &text, bool *ok)
{
    QByteArray bytes;
    *ok = true;
    if (utf8)
        bytes = text.toUtf8(); // decoded text holds no lone surrogate
    else
        *ok = CodePage949::encodeAppend(text, bytes) < 0;
    return bytes;
}

bool holdsStandIns(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return CodePage949::isStandIn(c); });
}

template <typename Table>
void checkRoundTrip(QByteArrayView input)
{
    using Record = typename Table::RecordType;
    Table loaded;
    RecordFormat::parse(input.toByteArray(), loaded);
    QByteArray saved;
    QString problem;
    if (!RecordFormat::serialize(loaded, saved, &problem))
        fail(qPrintable(QStringLiteral("text read from a file could not be written: ") + problem),
             input.toByteArray(), {});

    const Encodings e = expectedEncodings(input);
    if (loaded.isUtf8() != e.utf8)
        fail(e.utf8 ? "a UTF-8 file not read as UTF-8" : "a code page 949 file read as UTF-8", input.toByteArray(), {});
    if (loaded.hasByteOrderMark() != e.mark)
        fail("the byte-order mark not found", input.toByteArray(), {});
    if (loaded.mixesEncodings() != e.mixed)
        fail(e.mixed ? "a file of both encodings not found so" : "a file of one encoding taken for both",
             input.toByteArray(), {});
    const QList<QByteArrayView> lines = keptLineViews(e.mark ? input.sliced(3) : input);
    if (loaded.count() != lines.size())
        fail("not a row for every line with a comma", input.toByteArray(), {});
    // Each field is the text of its bytes in its line's encoding.
    for (qsizetype n = 1; n <= loaded.count(); ++n) {
        const QList<QByteArray> fields = lines[n - 1].toByteArray().split(',');
        for (int column = 1; column <= Table::ColumnCount; ++column) {
            const QByteArray bytes = column <= fields.size() ? fields[column - 1] : QByteArray();
            if (loaded.field(n, column) != decodeAs(e.lineUtf8[n - 1], bytes))
                fail("a field not decoded in its line's encoding", input.toByteArray(), bytes);
        }
    }

    const QByteArray kept = e.mark ? QByteArray("\xEF\xBB\xBF") + keptLines(input.sliced(3)) : keptLines(input);
    if (saved != kept)
        fail("the save is not the lines the format keeps", input.toByteArray(), saved);

    Table reloaded;
    RecordFormat::parse(saved, reloaded);
    // Dropping what the format drops can leave a file whose lines read in
    // other encodings (the bytes that were not UTF-8 are gone), or that now
    // begins with a byte-order mark (the empty lines before it are gone):
    // its bytes are still the same, as the second save shows.
    if (reloaded.isUtf8() == loaded.isUtf8() && reloaded.hasByteOrderMark() == loaded.hasByteOrderMark()
        && reloaded.mixesEncodings() == loaded.mixesEncodings() && expectedEncodings(saved).lineUtf8 == e.lineUtf8
        && !(reloaded == loaded))
        fail("loading the save gives other rows", input.toByteArray(), saved);
    QByteArray savedAgain;
    if (!RecordFormat::serialize(reloaded, savedAgain, &problem) || savedAgain != saved)
        fail("the second save differs from the first", saved, savedAgain);

    // Rows that hold their own texts beside rows that are still the file's
    // lines. A row set to its own decoded fields goes in the table's
    // encoding (or, in a file of both, the other where that one cannot hold
    // it), but one that holds stand-ins in the encoding it was read in: in
    // the encoding it was read in, it is its very bytes. An appended row
    // follows the table.
    const qsizetype count = loaded.count();
    if (count > 0) {
        Table mixed = loaded;
        QByteArray expected = e.mark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        const QList<QByteArray> keptList = keptLines(e.mark ? input.sliced(3) : input).split('\n');
        qsizetype next = 1;
        for (qsizetype n = 1; n <= count; ++n) {
            QByteArray line = keptList[n - 1];
            line.chop(1); // its CR
            if (n == next) {
                next += 1 + qsizetype(quint8(input[(n - 1) % input.size()])) % 3;
                const Record record = loaded.row(n);
                mixed.setRow(n, record);
                QStringList texts;
                for (int column = 1; column <= Table::ColumnCount; ++column)
                    texts << record.column(column);
                const QString text = texts.join(u',');
                const bool standIns = holdsStandIns(text);
                const bool first = standIns ? e.lineUtf8[n - 1] : e.utf8;
                bool ok = false;
                QByteArray bytes = encodeAs(first, text, &ok);
                if (!ok && !standIns && e.mixed)
                    bytes = encodeAs(!first, text, &ok);
                if (!ok)
                    fail("a row read from the file cannot be written set", input.toByteArray(), {});
                if (first == e.lineUtf8[n - 1] && bytes != line)
                    fail("a row set to its own fields is not its bytes", line, bytes);
                line = bytes;
            }
            expected += line + "\r\n";
        }
        Record added;
        added.column(1) = loaded.field(count, 2);
        added.column(7) = loaded.field(1, 1);
        mixed.append() = added;
        const QString addedText = added.column(1) + QStringLiteral(",,,,,,") + added.column(7);
        // Stand-ins of a code page 949 line, or characters code page 949
        // lacks, make the row unwritable in the other encoding.
        const bool standIns = holdsStandIns(addedText);
        bool ok = false;
        QByteArray addedLine = encodeAs(e.utf8, addedText, &ok);
        if (!ok && !standIns && e.mixed)
            addedLine = encodeAs(!e.utf8, addedText, &ok);
        QByteArray mixedSaved;
        const bool written = RecordFormat::serialize(mixed, mixedSaved, &problem);
        if (written != ok)
            fail(ok ? "a row of its own could not be written" : "a row the file cannot hold was written",
                 input.toByteArray(), mixedSaved);
        if (ok && mixedSaved != expected + addedLine + "\r\n")
            fail("rows of their own are not written as the format writes them", expected + addedLine + "\r\n",
                 mixedSaved);
        if (!(mixed.count() == count + 1) || mixed.row(1) != loaded.row(1))
            fail("a row of its own reads back other fields", saved, mixedSaved);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRoundTrip<StatTable>(input);
    checkRoundTrip<IdolTable>(input);
    return 0;
}
