// SPDX-License-Identifier: MIT
#ifndef TARVIK_FULLDISK_H
#define TARVIK_FULLDISK_H

#include <sys/resource.h>

// A full disk for as long as the object lives: no file of this process can
// grow past 1024 bytes, so a longer write stops halfway, as on a full disk
// (the signal that would end the process is ignored). Works for any user.
class FullDisk
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit m_saved{};
};

#endif
