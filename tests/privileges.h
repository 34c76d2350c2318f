#ifndef PRIVILEGES_H
#define PRIVILEGES_H

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

// Root passes every permission check of the file system, so a test of what
// a user meets when a file or folder may not be read or written must first
// give that power up. There are two ways, one for work done in the test's
// own process and one for a helper program it starts; both start from the
// same question.

inline bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// In the test's own process: the checks are switched back on for as long as
// this lives, by taking root's power to override them out of the effective
// set of the calling thread; the permitted set keeps it, so it comes back
// afterwards. Not root: the checks hold anyway.
class PermissionChecks
{
public:
    PermissionChecks()
    {
        if (!runningAsRoot()) {
            m_enforced = true;
            return;
        }
#ifdef Q_OS_LINUX
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = ::syscall(SYS_capset, &m_header, reduced) == 0;
        m_enforced = m_dropped;
#endif
    }
    ~PermissionChecks()
    {
#ifdef Q_OS_LINUX
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
#endif
    }
    Q_DISABLE_COPY(PermissionChecks)

    bool enforced() const { return m_enforced; }
    // Why the checks could not be switched on, for a QSKIP.
    static const char *whyNot() { return "running as root and cannot drop the override of file permissions"; }

private:
    bool m_enforced = false;
    bool m_dropped = false;
#ifdef Q_OS_LINUX
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
#endif
};

// For a helper program: the user it runs as. Not root: this user. Root:
// "nobody", through setpriv, so that the helper meets every check.
struct SaverAccount
{
    bool switchUser = false;
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();

    // Empty when the account can be used here; otherwise why not.
    QString choose()
    {
        if (!runningAsRoot())
            return {};
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            return QStringLiteral("running as root and there is no user \"nobody\" to save as");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            return QStringLiteral("running as root and setpriv is missing, so cannot save as \"nobody\"");
        switchUser = true;
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        return {};
    }

    // The command line that runs program with arguments as this account.
    QStringList commandLine(const QString &program, const QStringList &arguments) const
    {
        if (!switchUser)
            return QStringList{program} + arguments;
        return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(uid),
                           QStringLiteral("--regid=%1").arg(gid), QStringLiteral("--clear-groups"), program}
            + arguments;
    }

    // Makes path this account's, with the mode given.
    bool giveTo(const QString &path, mode_t mode) const
    {
        const QByteArray name = QFile::encodeName(path);
        if (switchUser && ::chown(name.constData(), uid, gid) != 0)
            return false;
        return ::chmod(name.constData(), mode) == 0;
    }
};

#endif // PRIVILEGES_H
