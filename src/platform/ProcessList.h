#pragma once
// The user's own running processes, from a scan of /proc: what the client needs to know
// whether its updater runs, and what the replacer needs to wait for the client's end. Only
// the user's own processes count: a program of the same name that another user of the
// machine runs says nothing about ours.

#include <QString>
#include <QStringList>
#include <sys/types.h>

// The executable path of every process of uid below procRoot: the exe link (without the
// kernel's " (deleted)" mark of a file replaced since it started), else the first word of
// the command line (the exe link can be unreadable while a process starts or ends).
QStringList OwnProcessExecutables(const QString& procRoot, uid_t uid);
