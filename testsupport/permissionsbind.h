// SPDX-License-Identifier: MIT
#ifndef TARVIK_PERMISSIONSBIND_H
#define TARVIK_PERMISSIONSBIND_H

#include <linux/capability.h>

// File permissions bind this process for as long as the object lives, also
// when it runs as root: the capabilities that override them are dropped
// from its effective set (they stay permitted and come back afterwards). So
// a folder without write permission refuses new files as it would for any
// user.
class PermissionsBind
{
public:
    PermissionsBind();
    ~PermissionsBind();
    PermissionsBind(const PermissionsBind &) = delete;
    PermissionsBind &operator=(const PermissionsBind &) = delete;

private:
    __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3]{};
};

#endif
