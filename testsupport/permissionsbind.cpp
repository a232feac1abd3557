// SPDX-License-Identifier: MIT
#include "permissionsbind.h"

#include <QtGlobal>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

__user_cap_header_struct header()
{
    return {_LINUX_CAPABILITY_VERSION_3, 0};
}

} // namespace

PermissionsBind::PermissionsBind()
{
    __user_cap_header_struct head = header();
    if (syscall(SYS_capget, &head, m_saved) != 0)
        qFatal("cannot read the process's capabilities");
    __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3] = {m_saved[0], m_saved[1]};
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        reduced[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    head = header();
    if (syscall(SYS_capset, &head, reduced) != 0)
        qFatal("cannot drop the capabilities that override file permissions");
}

PermissionsBind::~PermissionsBind()
{
    __user_cap_header_struct head = header();
    syscall(SYS_capset, &head, m_saved);
}
