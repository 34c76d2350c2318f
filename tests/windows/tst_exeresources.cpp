// What Windows reads from starloom.exe before it runs it, read back through
// the system's own calls: the icon at every size Explorer, the taskbar and
// shortcuts ask for, the version on the file's Details tab in Korean and in
// English, and the manifest as the system takes it (the rights asked for,
// the supported Windows, the DPI awareness).

#include <QByteArray>
#include <QChar>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

namespace {

// The executable as the user's Windows names it.
std::wstring exePath()
{
    // STARLOOM_EXE may be relative, so it is resolved against the working directory before the
    // system calls see it. The string comes back by value: a caller that stores its c_str() has to
    // keep the string itself in a variable.
    return QDir::toNativeSeparators(QFileInfo(QStringLiteral(STARLOOM_EXE)).absoluteFilePath()).toStdWString();
}

// A unique_ptr never calls its deleter on null, so a failed load can be held as an empty Module
// and tested like any pointer.
struct ModuleFree
{
    void operator()(HMODULE module) const { ::FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFree>;

// The executable's resources, without running any of its code.
Module loadResources()
{
    // A handle opened with these flags serves the resource calls only; it is no module to look up
    // functions in. On failure the Module is empty and initTestCase reports the system's error.
    return Module(::LoadLibraryExW(exePath().c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

// Copies the bytes out, so the result does not depend on the module staying loaded and can be
// handed to icon calls that want a writable pointer. A resource that is not there and one that
// cannot be read both give an empty array.
QByteArray resource(HMODULE module, int id, LPCWSTR type)
{
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found)
        return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    // Locking only yields a pointer into the mapped file; there is nothing to unlock or free
    // afterwards.
    const void *bits = loaded ? ::LockResource(loaded) : nullptr;
    return bits ? QByteArray(static_cast<const char *>(bits), qsizetype(::SizeofResource(module, found)))
                : QByteArray();
}

// One entry of an icon group as the resource holds it.
#pragma pack(push, 2)
struct GroupIconEntry
{
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    // The number of the RT_ICON resource that holds the picture. An .ico file has a four-byte
    // offset in this place, so its entries are 16 bytes long and cannot be read with this struct.
    WORD id;
};
#pragma pack(pop)
// The fields add up to 4 + 2 + 2 + 4 + 2 = 14 bytes. Default packing would pad that to 16, and
// each entry after the first would be read from the wrong place.
static_assert(sizeof(GroupIconEntry) == 14);

// Looks up one text in a version block already read into info, by a path such as
// \StringFileInfo\041204B0\ProductName. A missing block or field gives an empty string.
QString versionString(const QByteArray &info, const QString &block, const QString &name)
{
    const std::wstring query = (QStringLiteral("\\StringFileInfo\\") + block + u'\\' + name).toStdWString();
    void *value = nullptr;
    UINT length = 0;
    // The value points into info, so it is not freed. A zero length has to be refused here: the
    // length less one would be -1, which fromWCharArray takes as "read up to the null".
    if (!::VerQueryValueW(info.constData(), query.c_str(), &value, &length) || !value || length == 0)
        return {};
    // The length counts the closing null.
    return QString::fromWCharArray(static_cast<const wchar_t *>(value), int(length) - 1);
}

// As with ModuleFree, null means nothing to release; the system's own failure value is not null
// and must be turned into it first.
struct ActCtxRelease
{
    void operator()(HANDLE context) const { ::ReleaseActCtx(context); }
};
using ActivationContext = std::unique_ptr<void, ActCtxRelease>;

// The manifest as the system's loader takes it when it starts the program.
ActivationContext manifestContext()
{
    // The request keeps only a pointer to the path, so the string must live in a variable until
    // CreateActCtxW has returned.
    const std::wstring path = exePath();
    ACTCTXW request = {};
    request.cbSize = sizeof(request);
    // Without this flag the system ignores lpResourceName.
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE context = ::CreateActCtxW(&request);
    // INVALID_HANDLE_VALUE would otherwise count as a valid pointer, pass the callers' checks and
    // be released.
    return ActivationContext(context == INVALID_HANDLE_VALUE ? nullptr : context);
}

QString contextSetting(HANDLE context, const wchar_t *space, const wchar_t *name)
{
    wchar_t buffer[256] = {};
    SIZE_T written = 0;
    // The size is in characters, not bytes. A value too long for the buffer makes the call fail,
    // and the empty result then fails the caller's comparison.
    if (!::QueryActCtxSettingsW(0, context, space, name, buffer, std::size(buffer), &written))
        return {};
    return QString::fromWCharArray(buffer);
}

// The system writes the GUID in braces with capital hex digits; lower case makes it comparable
// with the literal in the test. The text takes 39 characters with its null, so 64 are enough.
QString guidText(const GUID &id)
{
    wchar_t text[64] = {};
    return ::StringFromGUID2(id, text, int(std::size(text))) > 0 ? QString::fromWCharArray(text).toLower()
                                                                  : QString();
}

} // namespace

// Qt Test runs the private slots in order, initTestCase first, and calls a slot ending in _data to
// fill the rows for the slot it is named after. The version tests and the activation contexts open
// the file by its path and do not go through m_module.
class TestExeResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void iconAtEverySize_data();
    void iconAtEverySize();
    void explorerFindsTheIcon();
    void versionInBothLanguages_data();
    void versionInBothLanguages();
    void fixedVersionIsTheProjects();
    void manifestAsTheSystemReadsIt_data();
    void manifestAsTheSystemReadsIt();
    void manifestAsksForTheUsersRights();
    void manifestNamesWindows10And11();

private:
    // Empty until initTestCase fills it, then shared by the tests that read raw resources and
    // freed with the test object.
    Module m_module;
};

// A failure here makes Qt Test skip the remaining tests. That matters because a resource lookup
// with a null module would search the test program itself instead of starloom.exe.
void TestExeResources::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(STARLOOM_EXE)), STARLOOM_EXE);
    m_module = loadResources();
    QVERIFY2(m_module, qPrintable(QStringLiteral("LoadLibraryEx failed: %1").arg(::GetLastError())));
}

// The sizes Windows asks for at 100 % to 250 % display scaling. Where the
// desktop icons have a drawing of that size, the pixels are that drawing's.
void TestExeResources::iconAtEverySize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("drawing");
    const QString drawings = QStringLiteral(STARLOOM_ICONS);
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        // Both %2 take the size, so 48 gives "48x48/starloom.png" under the icon folder. A size
        // without such a file gets an empty path, which tells the test to leave out the pixel
        // comparison.
        const QString drawing = QStringLiteral("%1/%2x%2/starloom.png").arg(drawings).arg(size);
        QTest::addRow("%d px", size) << size << (QFileInfo::exists(drawing) ? drawing : QString());
    }
}

// Follows the path Windows takes: the group lists the sizes, the matching entry names an RT_ICON
// resource, and that resource becomes an icon whose pixels are checked.
void TestExeResources::iconAtEverySize()
{
    QFETCH(int, size);
    QFETCH(QString, drawing);

    QByteArray group = resource(m_module.get(), 1, RT_GROUP_ICON);
    // Six bytes are the group's header, three WORDs of which the last, at offset 4, is the number
    // of entries.
    QVERIFY2(group.size() >= 6, "no icon group 1");
    WORD count = 0;
    std::memcpy(&count, group.constData() + 4, sizeof(count));
    // Makes sure that every entry counted is really there before the loop reads it: eight entries
    // need 6 + 8 * 14 = 118 bytes.
    QVERIFY(group.size() >= qsizetype(6 + count * sizeof(GroupIconEntry)));
    int id = 0;
    for (WORD i = 0; i < count; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, group.constData() + 6 + i * sizeof(GroupIconEntry), sizeof(entry));
        // 0 stands for 256.
        if ((entry.width ? entry.width : 256) == size && (entry.height ? entry.height : 256) == size) {
            // Any entry of this size with another colour depth fails the test, not just the one
            // chosen. If several match, the last one's id is kept.
            QCOMPARE(entry.bitCount, WORD(32));
            id = entry.id;
        }
    }
    QVERIFY2(id != 0, qPrintable(QStringLiteral("no %1-pixel icon in the group").arg(size)));
    // The system's own choice for this size is that very picture.
    QCOMPARE(::LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(group.data()), TRUE, size, size, LR_DEFAULTCOLOR),
             id);

    QByteArray bits = resource(m_module.get(), id, RT_ICON);
    QVERIFY(!bits.isEmpty());
    HICON icon = ::CreateIconFromResourceEx(reinterpret_cast<PBYTE>(bits.data()), DWORD(bits.size()), TRUE,
                                            0x00030000, size, size, LR_DEFAULTCOLOR);
    QVERIFY2(icon, qPrintable(QStringLiteral("CreateIconFromResourceEx failed: %1").arg(::GetLastError())));
    // The image is a copy of its own, so the icon is destroyed before the checks below, which
    // leave the function when they fail.
    const QImage image = QImage::fromHICON(icon).convertToFormat(QImage::Format_ARGB32);
    ::DestroyIcon(icon);
    QCOMPARE(image.size(), QSize(size, size));

    // The star on its rounded square: the corners clear, the middle the
    // star's pink.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
    const QRgb middle = image.pixel(size / 2, size / 2);
    // Limits rather than one exact colour: (255, 105, 180) passes, while white fails on its green.
    // The message gives the pixel as alpha, red, green and blue in hex.
    QVERIFY2(qAlpha(middle) == 255 && qRed(middle) > 200 && qGreen(middle) < 160 && qBlue(middle) > 140,
             qPrintable(QString::number(middle, 16)));
    if (drawing.isEmpty())
        return;
    // A drawing that cannot be loaded gives an image of size 0 x 0 and fails at the size check,
    // before any pixel is read.
    const QImage want = QImage(drawing).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(want.size(), image.size());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb a = image.pixel(x, y);
            const QRgb b = want.pixel(x, y);
            // A bitmap's colours pass through premultiplied alpha on the
            // way: nearly clear pixels keep only an approximate colour.
            const int tolerance = qAlpha(b) >= 128 ? 1 : 255;
            if (qAlpha(a) == 0 && qAlpha(b) == 0)
                continue;
            // Alpha has to agree within 1 everywhere, but a tolerance of 255 lets any colour
            // through. For example, red 200 at alpha 10 is stored premultiplied as 8 and comes
            // back as 204.
            if (std::abs(qAlpha(a) - qAlpha(b)) > 1 || std::abs(qRed(a) - qRed(b)) > tolerance
                || std::abs(qGreen(a) - qGreen(b)) > tolerance || std::abs(qBlue(a) - qBlue(b)) > tolerance) {
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): %3, the drawing %4")
                                     .arg(x).arg(y).arg(a, 8, 16, QChar(u'0')).arg(b, 8, 16, QChar(u'0'))));
            }
        }
    }
}

// Explorer and the shortcut dialog take a file's first icon this way.
void TestExeResources::explorerFindsTheIcon()
{
    HICON large = nullptr;
    HICON small = nullptr;
    // Index -1 without arrays asks for the number of icons in the file, so this also fails if a
    // second icon group is added.
    QCOMPARE(::ExtractIconExW(exePath().c_str(), -1, nullptr, nullptr, 0), UINT(1));
    // It counts the large and the small icon it made.
    QVERIFY(::ExtractIconExW(exePath().c_str(), 0, &large, &small, 1) > 0);
    QVERIFY(large && small);
    const QImage largeImage = QImage::fromHICON(large);
    const QImage smallImage = QImage::fromHICON(small);
    ::DestroyIcon(large);
    ::DestroyIcon(small);
    // The expected sizes come from the system, since they change with its display settings.
    QCOMPARE(largeImage.size(), QSize(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)));
    QCOMPARE(smallImage.size(), QSize(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON)));
}

// Korean, the program's language, and English for Windows in any other.
void TestExeResources::versionInBothLanguages_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    const QString version = QStringLiteral(STARLOOM_VERSION);
    const struct
    {
        const char *language;
        // Four hex digits of language and four of code page, in capitals, as both the lookup path
        // and the Translation check need them.
        QString block;
        QString description;
    } languages[] = {
        {"Korean", QStringLiteral("041204B0"), QStringLiteral("StarLoom 아이돌 명단")},
        {"English", QStringLiteral("040904B0"), QStringLiteral("StarLoom idol roster")},
    };
    // Two languages with five fields each make ten rows; only the description differs between the
    // languages.
    for (const auto &language : languages) {
        const struct
        {
            const char *field;
            QString value;
        } fields[] = {
            {"ProductName", QStringLiteral("StarLoom")},
            {"FileDescription", language.description},
            {"FileVersion", version},
            {"ProductVersion", version},
            {"OriginalFilename", QStringLiteral("starloom.exe")},
        };
        for (const auto &field : fields) {
            QTest::addRow("%s %s", language.language, field.field)
                << language.block << QString::fromLatin1(field.field) << field.value;
        }
    }
}

void TestExeResources::versionInBothLanguages()
{
    QFETCH(QString, block);
    QFETCH(QString, field);
    QFETCH(QString, value);
    const std::wstring path = exePath();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    QVERIFY2(size > 0, qPrintable(QStringLiteral("no version information: %1").arg(::GetLastError())));
    QByteArray info(qsizetype(size), '\0');
    QVERIFY(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    // A missing field reads as an empty string, so it shows up here as a mismatch with the
    // expected value.
    QCOMPARE(versionString(info, block, field), value);

    // The block is listed among the file's languages, as Explorer finds it.
    struct Translation
    {
        WORD language;
        WORD codePage;
    };
    void *value_ = nullptr;
    UINT length = 0;
    QVERIFY(::VerQueryValueW(info.constData(), L"\\VarFileInfo\\Translation", &value_, &length));
    bool listed = false;
    // Here the length is in bytes, unlike that of a text value: two languages of four bytes each
    // give 8 / 4 = 2 rounds.
    for (UINT i = 0; i < length / sizeof(Translation); ++i) {
        const Translation &t = static_cast<const Translation *>(value_)[i];
        // Language 0x0412 with code page 0x04B0 becomes "041204b0", then "041204B0". The zero
        // padding keeps each half at four digits, and |= keeps a match found in an earlier round.
        listed |= QStringLiteral("%1%2").arg(t.language, 4, 16, QChar(u'0')).arg(t.codePage, 4, 16, QChar(u'0'))
                      .toUpper()
            == block;
    }
    QVERIFY2(listed, qPrintable(block));
}

void TestExeResources::fixedVersionIsTheProjects()
{
    const std::wstring path = exePath();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    QVERIFY(size > 0);
    QByteArray info(qsizetype(size), '\0');
    QVERIFY(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    void *value = nullptr;
    UINT length = 0;
    // The path "\" asks for the fixed, language-independent part, whose numbers are stored apart
    // from the version texts and could differ from them.
    QVERIFY(::VerQueryValueW(info.constData(), L"\\", &value, &length));
    QCOMPARE(length, UINT(sizeof(VS_FIXEDFILEINFO)));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    QCOMPARE(fixed->dwSignature, DWORD(0xFEEF04BD));
    const QStringList parts = QStringLiteral(STARLOOM_VERSION).split(u'.');
    // Parts the version does not have count as 0, so "1.2" is compared as 1.2.0.0.
    const auto part = [&parts](int i) { return i < parts.size() ? parts[i].toUInt() : 0u; };
    // Two parts share each DWORD, the first in the high half: "1.2.3" gives 0x00010002 here and
    // 0x00030000 below.
    QCOMPARE(fixed->dwFileVersionMS, DWORD(part(0) << 16 | part(1)));
    QCOMPARE(fixed->dwFileVersionLS, DWORD(part(2) << 16 | part(3)));
    QCOMPARE(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    QCOMPARE(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    QCOMPARE(fixed->dwFileType, DWORD(VFT_APP));
    // Only the bits set in the mask are meaningful; none of those may be on, which rules out a
    // build marked as debug or prerelease.
    QCOMPARE(fixed->dwFileFlags & fixed->dwFileFlagsMask, DWORD(0));
}

// How the program draws on monitors of different scales: per monitor (v2),
// with the older per-monitor setting for Windows before 10 1607.
void TestExeResources::manifestAsTheSystemReadsIt_data()
{
    QTest::addColumn<QString>("space");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    // The value is compared as the exact text, so the order of the two names, the comma and the
    // space all count.
    QTest::newRow("dpiAwareness") << QStringLiteral("http://schemas.microsoft.com/SMI/2016/WindowsSettings")
                                  << QStringLiteral("dpiAwareness") << QStringLiteral("PerMonitorV2, PerMonitor");
    QTest::newRow("dpiAware") << QStringLiteral("http://schemas.microsoft.com/SMI/2005/WindowsSettings")
                              << QStringLiteral("dpiAware") << QStringLiteral("true/pm");
}

void TestExeResources::manifestAsTheSystemReadsIt()
{
    QFETCH(QString, space);
    QFETCH(QString, setting);
    QFETCH(QString, value);
    // Checked first, so that an absent manifest is reported differently from one the system
    // refuses.
    QVERIFY2(!resource(m_module.get(), 1, RT_MANIFEST).isEmpty(), "no manifest resource 1");
    const ActivationContext context = manifestContext();
    QVERIFY2(context, qPrintable(QStringLiteral("the system refuses the manifest: %1").arg(::GetLastError())));
    QCOMPARE(contextSetting(context.get(), qUtf16Printable(space), qUtf16Printable(setting)), value);
}

void TestExeResources::manifestAsksForTheUsersRights()
{
    const ActivationContext context = manifestContext();
    QVERIFY(context);
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = {};
    SIZE_T written = 0;
    // The context is queried by its handle and need not be activated. The null says that no single
    // assembly is meant, as the run level belongs to the whole context.
    QVERIFY(::QueryActCtxW(0, context.get(), nullptr, RunlevelInformationInActivationContext, &level,
                           sizeof(level), &written));
    // As invoker means the program starts with the rights of whoever starts it, without a prompt
    // for elevation.
    QCOMPARE(int(level.RunLevel), int(ACTCTX_RUN_LEVEL_AS_INVOKER));
    QCOMPARE(level.UiAccess, DWORD(0));
}

void TestExeResources::manifestNamesWindows10And11()
{
    const ActivationContext context = manifestContext();
    QVERIFY(context);
    // The answer is a count followed by that many entries, so it has no fixed size and is read as
    // raw bytes; if it did not fit, the query would fail.
    alignas(8) unsigned char buffer[1024] = {};
    SIZE_T written = 0;
    QVERIFY(::QueryActCtxW(0, context.get(), nullptr, CompatibilityInformationInActivationContext, buffer,
                           sizeof(buffer), &written));
    DWORD count = 0;
    std::memcpy(&count, buffer, sizeof(count));
    // One entry covers both systems, as Windows 11 goes by the same GUID as Windows 10.
    QCOMPARE(count, DWORD(1));
    // Windows 10 1903 and later add the version tested after each entry's
    // GUID and type; the GUID comes first either way.
    COMPATIBILITY_CONTEXT_ELEMENT element;
    // The longer entry takes 32 bytes and starts at 8 because of its 64-bit field, so one entry
    // needs 40 bytes. The older one is a 16-byte GUID and a 4-byte type starting at 4, 24 bytes in
    // all, and so gets offset 4.
    const size_t offset = written >= 8 + 32 * count ? 8 : 4;
    std::memcpy(&element, buffer + offset, sizeof(element));
    QCOMPARE(guidText(element.Id), QStringLiteral("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"));
    QCOMPARE(int(element.Type), int(ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// .moc has to be included after it.
QTEST_MAIN(TestExeResources)
#include "tst_exeresources.moc"
