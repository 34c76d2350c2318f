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
    const QByteArray kept = keptLines(input);
    if (saved != kept)
        fail("the save is not the lines the format keeps", input.toByteArray(), saved);

    Table reloaded;
    RecordFormat::parse(saved, reloaded);
    if (!(reloaded == loaded))
        fail("loading the save gives other rows", input.toByteArray(), saved);
    QByteArray savedAgain;
    if (!RecordFormat::serialize(reloaded, savedAgain, &problem) || savedAgain != saved)
        fail("the second save differs from the first", saved, savedAgain);

    // Rows that hold their own texts beside rows that are still the file's
    // lines: a row set to its own decoded fields writes the same bytes, an
    // appended row follows the rest.
    QList<QByteArray> lines = kept.split('\n');
    lines.removeLast(); // after the last line end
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
        QByteArray addedLine;
        CodePage949::encodeAppend(added.column(1) + QStringLiteral(",,,,,,") + added.column(7), addedLine);
        expected += addedLine + "\r\n";
        QByteArray mixedSaved;
        if (!RecordFormat::serialize(mixed, mixedSaved, &problem) || mixedSaved != expected)
            fail("rows of their own are not written as the file's lines", expected, mixedSaved);
        if (!(mixed.count() == count + 1) || mixed.row(1) != loaded.row(1))
            fail("a row of its own reads back other fields", saved, mixedSaved);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!CodePage949::isAvailable()) {
        std::fprintf(stderr, "no code page 949 converter in this Qt\n");
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRoundTrip<StatTable>(input);
    checkRoundTrip<IdolTable>(input);
    return 0;
}
