#pragma once
// simbroker's journal as a file, for tests that run it as a separate process: one line per
// request received, written and flushed as the request arrives, so a test can wait for a
// line while simbroker runs. The secrets a client sends never reach the file.
//
// A line (UTF-8, fields separated by a tab):
//   <milliseconds since the epoch> <trade|push> <function number> <name>=<value> ...
// with the fields of the request's first row in packet order; the value of every field
// whose name speaks of a password is "***".

#include "ServerControl.h"

#include <QString>
#include <cstdio>
#include <mutex>

namespace sim {

class JournalFile {
public:
    JournalFile() = default;
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Creates (or empties) the file; false with the reason in error.
    bool open(const QString& path, QString* error = nullptr);
    // One request; safe from any thread.
    void write(const JournalEntry& entry);

    // The line written for an entry, without its newline.
    static QByteArray line(const JournalEntry& entry);
    // Whether a field's value is a secret that stays out of the file.
    static bool isSecretField(const QString& name);

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

} // namespace sim
