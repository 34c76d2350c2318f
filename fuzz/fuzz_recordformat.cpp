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

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

// Whether the format reads these bytes as UTF-8, worked out with Qt's own
// decoder: a byte beyond ASCII, and no error anywhere.
bool readAsUtf8(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; }))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && !text.contains(QChar(QChar::ReplacementCharacter));
}

template <typename Table>
void checkRoundTrip(QByteArrayView input)
{
    Table loaded;
    RecordFormat::parse(input.toByteArray(), loaded);
    QByteArray saved;
    QString problem;
    if (!RecordFormat::serialize(loaded, saved, &problem))
        fail(qPrintable(QStringLiteral("text read from a file could not be written: ") + problem),
             input.toByteArray(), {});
    // A UTF-8 file keeps its byte-order mark in front of its lines.
    const bool utf8 = readAsUtf8(input);
    const bool mark = utf8 && input.startsWith("\xEF\xBB\xBF");
    const QByteArray kept = mark ? QByteArray("\xEF\xBB\xBF") + keptLines(input.sliced(3)) : keptLines(input);
    if (loaded.isUtf8() != utf8)
        fail(utf8 ? "valid UTF-8 not read as UTF-8" : "read as UTF-8 but not valid UTF-8", input.toByteArray(), {});
    if (saved != kept)
        fail("the save is not the lines the format keeps", input.toByteArray(), saved);

    Table reloaded;
    RecordFormat::parse(saved, reloaded);
    // Dropping what the format drops can leave a file that reads in the
    // other encoding (the bytes that were not UTF-8 are gone), or that now
    // begins with a byte-order mark (the empty lines before it are gone):
    // its bytes are still the same, as the second save shows.
    if (reloaded.isUtf8() == loaded.isUtf8() && reloaded.hasByteOrderMark() == loaded.hasByteOrderMark()
        && !(reloaded == loaded))
        fail("loading the save gives other rows", input.toByteArray(), saved);
    QByteArray savedAgain;
    if (!RecordFormat::serialize(reloaded, savedAgain, &problem) || savedAgain != saved)
        fail("the second save differs from the first", saved, savedAgain);

    // Rows that hold their own texts beside rows that are still the file's
    // lines: a row set to its own decoded fields writes the same bytes, an
    // appended row follows the rest.
    const qsizetype count = loaded.count();
    if (count > 0) {
        Table mixed = loaded;
        for (qsizetype n = 1; n <= count; n += 1 + qsizetype(quint8(input[(n - 1) % input.size()])) % 3)
            mixed.setRow(n, loaded.row(n));
        typename Table::RecordType added;
        added.column(1) = loaded.field(count, 2);
        added.column(7) = loaded.field(1, 1);
        mixed.append() = added;
        QByteArray expected = kept;
        const QString addedText = added.column(1) + QStringLiteral(",,,,,,") + added.column(7);
        QByteArray addedLine;
        if (utf8)
            addedLine = addedText.toUtf8();
        else
            CodePage949::encodeAppend(addedText, addedLine);
        expected += addedLine + "\r\n";
        QByteArray mixedSaved;
        if (!RecordFormat::serialize(mixed, mixedSaved, &problem) || mixedSaved != expected)
            fail("rows of their own are not written as the file's lines", expected, mixedSaved);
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
