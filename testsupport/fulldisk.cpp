// SPDX-License-Identifier: MIT
#include "fulldisk.h"

#include <QtGlobal>

#include <csignal>

FullDisk::FullDisk()
{
    constexpr rlim_t LimitBytes = 1024;
    if (getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
        qFatal("cannot read the file-size limit");
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{LimitBytes, m_saved.rlim_max};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0)
        qFatal("cannot set the file-size limit");
}

FullDisk::~FullDisk()
{
    setrlimit(RLIMIT_FSIZE, &m_saved);
}
