#ifndef FOLDERLOCK_H
#define FOLDERLOCK_H

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second window off the same record files: while one program holds
// the lock of a folder, another start on that folder must not read or write
// them. The lock file lives in the user's runtime folder, named after the
// folder's path, so the program folder itself stays untouched; a lock left
// by a crashed program is recognised and taken over.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder);
    ~FolderLock();

    bool tryLock();
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

#endif // FOLDERLOCK_H
