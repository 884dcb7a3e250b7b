#pragma once
// Whether a program runs, from a scan of /proc. Only the user's own processes count: a
// program of the same name that another user of the machine runs says nothing about ours.

#include <QString>
#include <sys/types.h>

// A process of uid matches when the file-name part of its executable path, or the whole
// path, equals fileName without regard to case.
bool IsProcessRunning(const QString& fileName, const QString& procRoot, uid_t uid);
// The running system, the calling user.
bool IsProcessRunning(const QString& fileName);
