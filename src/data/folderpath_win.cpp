#include "folderpath.h"

#include <QChar>
#include <QCoreApplication>
#include <QDir>

#include <vector>

#include <windows.h>

namespace FolderPath {

QByteArray ofProgram(const char *)
{
    // The executable's own path, from the system in wide characters: a
    // folder named in any script is found whatever the system's code page.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            break;
        if (length < path.size()) {
            QString file = QDir::fromNativeSeparators(QString::fromWCharArray(path.data(), int(length)));
            if (file.startsWith(QLatin1String("//?/UNC/")))
                file = QLatin1String("//") + file.mid(8);
            else if (file.startsWith(QLatin1String("//?/")))
                file = file.mid(4);
            const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
            // UTF-8, not QFile::encodeName: that is the ANSI code page on
            // Windows, which cannot hold every name.
            if (slash > 0)
                return (slash == 2 && file.at(1) == QLatin1Char(':') ? file.left(3) : file.left(slash)).toUtf8();
            break;
        }
        path.resize(path.size() * 2);
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath().toUtf8();
    return {};
}

QString displayName(const QByteArray &path)
{
    // Windows paths are always Unicode: the bytes are UTF-8 made from them.
    return QDir::toNativeSeparators(QString::fromUtf8(path));
}

} // namespace FolderPath
