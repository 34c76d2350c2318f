#ifndef PRIVILEGES_H
#define PRIVILEGES_H

#include <QtGlobal>

#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

// Root passes every permission check of the file system. To show what a user
// meets, the checks are switched back on for a while by taking root's power to
// override them out of the effective set; the permitted set keeps it, so it
// comes back afterwards.
class PermissionChecks
{
public:
    PermissionChecks()
    {
        if (::geteuid() != 0) {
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

private:
    bool m_enforced = false;
    bool m_dropped = false;
#ifdef Q_OS_LINUX
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
#endif
};

#endif // PRIVILEGES_H
