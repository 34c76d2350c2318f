/*
 * Turns the results of loading, saving and locking the record files into Korean text for the user.
 * describe() words one FileError without naming the file, and the longer messages put the name in
 * front of it. Lists go through firstFew(), so that a box stays short. Nothing is kept between
 * calls: each text is built from the arguments alone. Some functions return a whole message, while
 * elsewhereFailure() and failedSaveChoices() return a tail that opens with a blank line, to be
 * added to another text.
 */
#include "filemessages.h"

#include "hangulparticle.h"

#include <QChar>
#include <QDir>
#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <cerrno>

namespace FileMessages {

namespace {

// A path as the user's system writes it: with "\\" on Windows, whatever
// form the path was built in.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A name longer than a box can show on a few lines keeps its start and its
// end, which tell the folder and the file.
QString shortened(const QString &path)
{
    constexpr qsizetype longest = 240;
    if (path.size() <= longest)
        return path;
    // Each side gets 240 / 2 - 1 = 119 units, so the result with its mark is 239 long. A path of
    // 300 units loses the 62 in its middle.
    return path.left(longest / 2 - 1) + QStringLiteral("…") + path.right(longest / 2 - 1);
}

// The first few of a list and a count of the rest, so that a folder full
// of names still gives a box that fits the screen; a line given twice is
// listed once.
QString firstFew(QStringList lines)
{
    // Repeats go before the count is taken, so that the rest counts different lines: eight lines
    // with one repeat leave seven, of which five are listed and the last line says "외 2개".
    lines.removeDuplicates();
    const qsizetype rest = lines.size() - FileMessages::namesListed;
    if (rest > 0) {
        // The cut comes before the count is added, or the count itself would be cut off. A long
        // list thus ends up as namesListed + 1 lines.
        lines.resize(FileMessages::namesListed);
        lines << QStringLiteral("외 %1개").arg(rest);
    }
    return lines.join(u'\n');
}

QString shownAll(const QStringList &paths)
{
    QStringList lines;
    for (const QString &path : paths)
        lines << shortened(shown(path));
    return firstFew(lines);
}

// Opens with a blank line, as it follows a sentence. An empty list would still give that blank
// line, so callers check for errors first. A file with two different errors keeps both lines,
// since repeats are judged by the whole line.
QString listed(const QList<FileError> &errors)
{
    QStringList lines;
    // Both values go into one arg() call, which does not look for markers in what it has just put
    // in: a file name containing "%2" stays as it is.
    for (const FileError &error : errors)
        lines << QStringLiteral("%1: %2").arg(shortened(shown(error.fileName)), describe(error));
    return QStringLiteral("\n\n") + firstFew(lines);
}

// Which folder the files are in: a user may keep more than one copy of the
// program.
QString folderLine(const QString &folder)
{
    return QStringLiteral("\n\n폴더: %1").arg(shortened(shown(folder)));
}

QString encodingName(RecordCodec codec)
{
    // Without a default label the compiler can point out a kind added later; until it has a case
    // here, it would be named as code page 949.
    switch (codec.kind()) {
    case RecordCodec::Kind::Utf8:
        return QStringLiteral("UTF-8");
    case RecordCodec::Kind::CodePage949:
        break;
    }
    return QStringLiteral("코드 페이지 949");
}

// Row, column, character and codec must all be set in the error. U+1F600 ends in 0, said 영, so 은
// follows the code; U+00E9 ends in 9, said 구, so 는 does.
QString unencodable(const FileError &error)
{
    // A lone surrogate stays the unit it was.
    const char32_t units[] = {error.character};
    // A value up to 0xFFFF fits in one UTF-16 unit; a larger one needs the surrogate pair that
    // fromUcs4() makes, as D83D DE00 for U+1F600.
    const QString character = error.character <= 0xFFFF ? QString(QChar(char16_t(error.character)))
                                                        : QString::fromUcs4(units, 1);
    // The particle follows the code, which is what a reader says last.
    const QString hex = QString::number(quint32(error.character), 16).toUpper().rightJustified(4, u'0');
    // The 로 after the encoding is fixed, which suits both names: 8 (팔) ends in ㄹ and 9 (구) in a
    // vowel. A name ending in another consonant would need 으로, and so a call to HangulParticle.
    return QStringLiteral("%1번째 줄 %2번째 칸의 문자 \"%3\"(U+%4)%5 %6로 저장할 수 없습니다.")
        .arg(error.row)
        .arg(error.column)
        .arg(character, hex, HangulParticle::after(hex, HangulParticle::Particle::EunNeun),
             encodingName(error.codec));
}

} // namespace

QString describe(const FileError &error)
{
    using Kind = FileError::Kind;
    // Every kind but Other returns from inside the switch, so systemCode and detail reach the user
    // only for Other.
    switch (error.kind) {
    case Kind::NoPermission:
        return QStringLiteral("권한이 없습니다.");
    // The advice names the setting each system has: a file attribute on Windows, the write
    // permission on Linux.
    case Kind::ReadOnlyFile:
#if defined(Q_OS_WIN)
        return QStringLiteral("읽기 전용 파일입니다. 파일 속성에서 '읽기 전용'을 끄고 다시 시도해 주세요.");
#elif defined(Q_OS_LINUX)
        return QStringLiteral("읽기 전용 파일입니다. 파일 권한에서 쓰기를 허용하고 다시 시도해 주세요.");
#else
#error "No system files for this system: see the README, Another system"
#endif
    case Kind::InUse:
        return QStringLiteral("다른 프로그램이 사용 중입니다.");
    case Kind::ReadOnlyFileSystem:
#if defined(Q_OS_WIN)
        // What Windows calls a write-protected disk or memory stick.
        return QStringLiteral("읽기 전용 드라이브입니다.");
#elif defined(Q_OS_LINUX)
        return QStringLiteral("읽기 전용 파일 시스템입니다.");
#else
#error "No system files for this system: see the README, Another system"
#endif
    case Kind::NoSpace:
        return QStringLiteral("디스크 공간이 부족합니다.");
    case Kind::Quota:
        return QStringLiteral("디스크 사용 한도를 넘었습니다.");
    case Kind::IsFolder:
        return QStringLiteral("파일이 아니라 폴더입니다.");
    case Kind::InputOutput:
        return QStringLiteral("디스크를 읽거나 쓰는 중에 입출력 오류가 났습니다.");
    case Kind::TooLong:
        return QStringLiteral("경로나 파일이 너무 깁니다.");
    case Kind::Fifo:
        return QStringLiteral("파일이 아니라 파이프(FIFO)입니다.");
    case Kind::Device:
        return QStringLiteral("파일이 아니라 장치입니다.");
    case Kind::Socket:
        return QStringLiteral("파일이 아니라 소켓입니다.");
    case Kind::BrokenLink:
        return QStringLiteral("연결(심볼릭 링크)이 가리키는 파일이 없습니다.");
    case Kind::LinkLoop:
        return QStringLiteral("연결(심볼릭 링크)이 끝없이 이어져 파일에 닿지 않습니다.");
    case Kind::ForeignLink:
        return QStringLiteral("다른 사용자가 만든 연결(심볼릭 링크)이므로 따라가지 않습니다. 이 파일은 저장하지 않습니다.");
    case Kind::OutOfMemory:
        return QStringLiteral("메모리가 부족합니다.");
    case Kind::FolderGone:
        return QStringLiteral("프로그램 폴더가 지워졌거나 다른 곳으로 옮겨졌습니다.");
    case Kind::Unencodable:
        return unencodable(error);
    case Kind::AlreadyExists:
        return QStringLiteral("같은 이름의 파일이 이미 있습니다.");
    case Kind::NotFound:
        return QStringLiteral("파일이나 그 파일이 있는 폴더를 찾을 수 없습니다.");
    case Kind::TooManyFiles:
        return QStringLiteral("열려 있는 파일이 너무 많습니다. 다른 프로그램을 몇 개 닫은 뒤 다시 시도해 주세요.");
    case Kind::NotSupported:
        return QStringLiteral("이 드라이브(파일 시스템)에서는 할 수 없는 작업입니다.");
    case Kind::Interrupted:
        return QStringLiteral("시스템이 작업을 잠시 멈췄습니다. 다시 시도해 주세요.");
    case Kind::Disconnected:
        return QStringLiteral("네트워크 드라이브나 장치와의 연결이 끊겼습니다.");
    // The limit is written out in the sentence rather than taken from a constant, so the two have
    // to be changed together.
    case Kind::TooLarge:
        return QStringLiteral("파일이 1 GiB보다 커서 읽지 않았습니다.");
    case Kind::NotMadeHere:
        return QStringLiteral("StarLoom이 만든 파일이 아니어서 그대로 두었습니다.");
    case Kind::OwnerNotGiven:
        return QStringLiteral("새 파일에 원래 파일의 소유자나 권한을 줄 수 없습니다.");
    // Goes on to the fallback below. Code 5 with a detail gives "(오류 번호 5: ...)"; the detail is
    // put in last, so a percent sign in it is not taken for a marker.
    case Kind::Other:
        break;
    }
    // No kind of ours fits: the system's number, and its own words after the
    // Korean sentence, for whoever helps the user look it up.
    if (error.systemCode != 0)
        return error.detail.isEmpty()
            ? QStringLiteral("시스템 오류가 났습니다(오류 번호 %1).").arg(error.systemCode)
            : QStringLiteral("시스템 오류가 났습니다(오류 번호 %1: %2).").arg(error.systemCode).arg(error.detail);
    // With no system number the detail is the whole sentence, so whoever fills it in without a
    // number must write it for the user to read.
    return error.detail.isEmpty() ? QStringLiteral("알 수 없는 오류가 났습니다.") : error.detail;
}

QString loadWarning(const LoadResult &loaded, const QString &folder)
{
    // Each problem adds a paragraph of its own, and they are shown in the order they are added
    // here.
    QStringList parts;
    if (!loaded.errors.isEmpty()) {
        parts << QStringLiteral("다음 파일을 읽지 못했습니다. 이 파일은 창을 닫을 때 덮어쓰지 않습니다.")
                + listed(loaded.errors);
    }
    // Missing, a folder or a link to nothing: said alike, before the user
    // adds idols that the close would drop.
    if (loaded.savesNothing) {
        parts << QStringLiteral("stat.ini 파일이 없으므로 창을 닫을 때 아무 파일도 저장하지 않습니다. "
                                "이 창에서 바꾼 내용은 저장되지 않습니다.");
    }
    if (!loaded.cannotSave.isEmpty()) {
        parts << QStringLiteral("창을 닫을 때 다음 파일을 저장할 수 없습니다. 이 창에서 바꾼 내용은 저장되지 않습니다.")
                + listed(loaded.cannotSave);
    }
    // Every interrupted save gets its own paragraph; namesListed does not limit these.
    for (const InterruptedSave &save : loaded.interruptedSaves) {
        const QString cut = QStringLiteral("지난번 저장이 끝나기 전에 끊겼습니다. ");
        // The particle is chosen from the name as it is shown: "idol.ini" ends in i, said 아이, so
        // it becomes "idol.ini를".
        const QString named = save.fileName + HangulParticle::after(save.fileName, HangulParticle::Particle::EulReul);
        switch (save.outcome) {
        // Takes the bare name, because 에는 has one form after any sound; the other outcomes need 을
        // or 를 and take the name with its particle.
        case InterruptedSave::Outcome::Completed:
            parts << cut
                    + QStringLiteral("남겨 둔 기록으로 그 저장을 마저 끝냈으므로 %1에는 그때 저장하려던 내용이 "
                                     "온전히 들어 있습니다.")
                          .arg(save.fileName);
            break;
        case InterruptedSave::Outcome::Undone:
            parts << cut
                    + QStringLiteral("그 저장을 마저 끝낼 수 없어 %1 그 저장 전의 내용으로 되돌렸습니다.")
                          .arg(named);
            break;
        // Here copyOrJournal is the copy that holds the roster; under NotRecovered it is the file
        // the next start tries again with. Both are shown unshortened, so that the user can find
        // them.
        case InterruptedSave::Outcome::ChangedSince:
            parts << cut
                    + QStringLiteral("그 뒤에 다른 프로그램이 %1 바꾸었으므로 그 파일은 그대로 두었습니다. "
                                     "그때 저장하려던 아이돌 목록은 다음 파일에 저장했습니다.\n\n%2")
                          .arg(named, shown(save.copyOrJournal));
            break;
        case InterruptedSave::Outcome::NotRecovered:
            parts << cut
                    + QStringLiteral("%1 되살리지 못했으므로 이 파일은 온전하지 않을 수 있습니다. 되살리는 데 "
                                     "필요한 내용은 다음 파일에 남아 있고, 다음에 시작할 때 다시 시도합니다.\n\n%2")
                          .arg(named, shown(save.copyOrJournal));
            break;
        }
    }
    // shownAll() adds no blank line of its own, unlike listed(), so the sentences before it end
    // with one.
    if (!loaded.changesKept.isEmpty()) {
        parts << QStringLiteral("지난번에 창을 닫을 때 다른 프로그램이 바꾼 내용을 다음 파일에 따로 저장했습니다.\n\n")
                + shownAll(loaded.changesKept);
    }
    if (!loaded.untrustedLeft.isEmpty()) {
        parts << QStringLiteral("다음 파일은 이 프로그램이 만든 파일로 볼 수 없으므로(주인, 권한, 연결 수나 크기가 "
                                "다릅니다) 읽지도 지우지도 않고 그대로 두었습니다.\n\n")
                + shownAll(loaded.untrustedLeft);
    }
    if (!loaded.conflictCopiesLeft.isEmpty()) {
        parts << QStringLiteral("지난번에 창을 닫을 때 idol.ini나 stat.ini에 저장하지 못한 내용이 다음 파일에 따로 "
                                "저장되어 있습니다. 이 창은 그 내용이 아니라 idol.ini와 stat.ini를 보여 줍니다. "
                                "필요한 아이돌은 이 창에서 다시 넣고, 다 옮긴 파일은 지워 주세요.\n\n")
                + shownAll(loaded.conflictCopiesLeft);
    }
    if (!loaded.mixedEncodings.isEmpty()) {
        // Ends with one line break, and each line added below begins with another: that makes a
        // blank line before the first file and none between files.
        QString part = QStringLiteral("다음 파일에는 UTF-8로 된 줄과 코드 페이지 949(한글 Windows)로 된 줄이 섞여 있습니다. "
                                      "읽은 줄은 저마다 그대로 저장하고, 새로 넣거나 고친 줄은 그 파일에 더 많은 쪽으로 저장합니다.\n");
        for (const MixedEncoding &mixed : loaded.mixedEncodings)
            part += QStringLiteral("\n%1: 새 줄은 %2로 저장합니다.")
                        .arg(mixed.fileName,
                             encodingName(RecordCodec(mixed.newRowsUtf8 ? RecordCodec::Kind::Utf8
                                                                        : RecordCodec::Kind::CodePage949)));
        parts << part;
    }
    // Has to come before the folder's line is added, which would make even an empty warning look
    // like something to show.
    if (parts.isEmpty())
        return {};
    return parts.join(QStringLiteral("\n\n")) + folderLine(folder);
}

QString saveFailure(const SaveResult &saved, const QString &folder)
{
    QString text = QStringLiteral("다음 파일을 저장하지 못했습니다.") + folderLine(folder);
    // Each failed file is told in full, with no limit on their number, since each has its own
    // outcome.
    for (const FileError &error : saved.errors) {
        QString outcome;
        // Asked first: with the folder gone, nothing can be said about the earlier file, whatever
        // fileExisted holds.
        if (error.kind == FileError::Kind::FolderGone)
            outcome = QStringLiteral("아이돌 목록을 저장하지 못했습니다. 폴더를 제자리에 되돌린 뒤 다시 시도할 수 있습니다.");
        else if (error.fileExisted)
            outcome = QStringLiteral("이전 파일은 그대로 남아 있습니다.");
        else
            outcome = QStringLiteral("없던 파일이므로 새로 만들지 못했습니다.");
        text += QStringLiteral("\n\n%1: %2\n%3").arg(shortened(shown(error.fileName)), describe(error), outcome);
    }
    return text;
}

QString rosterSavedElsewhere(const QString &copy)
{
    return QStringLiteral("이번에 바꾼 아이돌 목록을 다음 파일에 따로 저장했습니다. idol.ini는 그대로 남아 있습니다.\n\n")
        + shown(copy);
}

QString elsewhereFailure(const FileError &error, const QString &folder)
{
    // The folder stands where other messages have the file's name; error.fileName is not used.
    return QStringLiteral("\n\n아이돌 목록을 다른 폴더에도 저장하지 못했습니다.\n%1: %2")
        .arg(shortened(shown(folder)), describe(error));
}

QString conflictCopyNotice(const LoadResult &loaded, const QString &copy)
{
    // Either reason leaves idol.ini untouched: it could not be read at the start, or it changed
    // while the window was open.
    const QString why = loaded.leaveIdolFile
        ? QStringLiteral("idol.ini를 읽지 못했으므로 그 파일은 그대로 두었습니다.")
        : QStringLiteral("창을 연 뒤에 다른 프로그램이 idol.ini를 바꾸었으므로 그 파일은 그대로 두었습니다.");
    return why + QStringLiteral(" 이번에 바꾼 아이돌 목록은 다음 파일에 저장했습니다.\n\n") + shown(copy);
}

QString lockHeldByAnother(const QString &folder, bool windowAnswered)
{
    if (windowAnswered)
        return QStringLiteral("StarLoom이 이미 이 폴더의 파일로 열려 있습니다.\n"
                              "두 창이 같은 파일을 저장하면 한쪽의 변경 내용이 사라지므로, "
                              "이미 열린 창을 사용해 주세요.\n\n%1")
            .arg(shown(folder));
    // Anyone who may read the folder can take its lock: a StarLoom of
    // another user, one that is stopped, or another program altogether.
    return QStringLiteral("다른 프로그램이 이 폴더의 파일을 쓰고 있어서 창을 열지 않습니다.\n"
                          "이 폴더를 잠근 프로그램이 응답하지 않습니다. 다른 사용자가 연 StarLoom이나 멈춘 StarLoom, "
                          "또는 이 폴더를 잠근 다른 프로그램일 수 있습니다. "
                          "그 프로그램을 닫거나 끝낸 뒤 StarLoom을 다시 시작해 주세요.\n\n%1")
        .arg(shown(folder));
}

QString failedSaveChoices()
{
    // The text promises that Esc goes back to the window, so the box's button for that has to
    // answer Esc.
    return QStringLiteral("\n\n창으로 돌아가기(Esc): 창은 열린 채로 남고, 바꾼 내용도 그대로입니다. "
                          "원인을 고친 뒤 창을 다시 닫으면 다시 저장합니다.");
}

QString lockFailure(const QString &folder, const FolderLock::Result &result)
{
    // Without a runtime file the folder itself was to be locked, so there is no lock file to name
    // and EACCES means the folder may not be read.
    if (!result.runtimeFile) {
        const QString reason = result.systemError == EACCES
            ? QStringLiteral("이 폴더를 읽을 권한이 없습니다. 폴더 주인에게 읽기 권한을 받은 뒤 다시 시작해 주세요.")
            : QStringLiteral("폴더를 열 수 없습니다.");
        return QStringLiteral("StarLoom이 이 폴더의 파일을 잠그지 못해 창을 열지 않습니다.\n"
                              "잠그지 않고 열면 다른 사용자의 창이 같은 파일을 덮어쓸 수 있습니다.\n\n"
                              "폴더: %1\n%2")
            .arg(shown(folder), reason);
    }
    // Here a lock file was to be made, so the same EACCES is told as a folder that cannot be
    // written to, and the file's path is shown.
    const QString reason = result.systemError == EACCES
        ? QStringLiteral("권한이 없거나 읽기 전용인 폴더라서 잠금 파일을 만들 수 없습니다.")
        : QStringLiteral("잠금 파일을 만들 수 없습니다.");
    return QStringLiteral("StarLoom이 이 폴더의 파일을 잠그지 못해 창을 열지 않습니다.\n"
                          "잠그지 않고 열면 다른 창이 같은 파일을 덮어쓸 수 있습니다.\n\n"
                          "%1\n\n잠금 파일: %2\n%3")
        .arg(shown(folder), shown(result.path), reason);
}

} // namespace FileMessages
