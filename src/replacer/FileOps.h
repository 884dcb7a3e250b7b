#pragma once
// The file-system operations Replacer installs with. Each reports its errno on failure, so
// that the log and the user learn why; tests derive from PosixFileOps to make one of them
// fail (a full disk, a rename refused) at the step they choose.

#include <QString>
#include <sys/types.h>

namespace replacer {

struct FileStatus {
    bool exists = false;
    bool isFile = false; // a regular file, not through a link
    bool isDir = false;  // a folder, not through a link
    bool isLink = false;
    mode_t mode = 0; // permission bits; of the link's target when the path is a link (0: none)
};

class FileOps {
public:
    virtual ~FileOps() = default;
    // The path itself (a link is reported as a link), with the mode of what it leads to.
    virtual FileStatus status(const QString& path) = 0;
    // The path with every link resolved; empty when it cannot be resolved.
    virtual QString canonical(const QString& path) = 0;
    virtual bool makeDir(const QString& path, int* error) = 0;
    // Creates to (which must not exist, and is never followed through a link), copies from
    // into it and makes sure the bytes are on disk.
    virtual bool copyFile(const QString& from, const QString& to, int* error) = 0;
    virtual bool setMode(const QString& path, mode_t mode, int* error) = 0;
    // Replaces to in one step, as rename(2) does.
    virtual bool rename(const QString& from, const QString& to, int* error) = 0;
    virtual bool removeFile(const QString& path, int* error) = 0;
    // Removes an empty folder only.
    virtual bool removeDir(const QString& path, int* error) = 0;
};

class PosixFileOps : public FileOps {
public:
    FileStatus status(const QString& path) override;
    QString canonical(const QString& path) override;
    bool makeDir(const QString& path, int* error) override;
    bool copyFile(const QString& from, const QString& to, int* error) override;
    bool setMode(const QString& path, mode_t mode, int* error) override;
    bool rename(const QString& from, const QString& to, int* error) override;
    bool removeFile(const QString& path, int* error) override;
    bool removeDir(const QString& path, int* error) override;

protected:
    // One write(2) of copyFile: the step a full disk fails.
    virtual ssize_t writeChunk(int fd, const char* data, size_t size);
};

} // namespace replacer
