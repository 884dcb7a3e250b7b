/*
 * Carries out the install's file steps with plain POSIX calls on Qt paths turned into system file
 * names. The calls that change something return a bool and pass errno on through one helper, while
 * status and canonical show failure by an empty result. copyFile is the one with several steps:
 * guards hold its two descriptors, the bytes go out through the overridable writeChunk, and it
 * syncs before it reports success.
 */
#include "FileOps.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace replacer {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Call it directly after the failing call, while errno is still that call's; in copyFile it runs
// before the guards close their descriptors. A null error means the caller doesn't want the
// reason.
bool failed(int* error) {
    if (error)
        *error = errno;
    return false;
}

// Closes a descriptor on every way out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

FileStatus PosixFileOps::status(const QString& path) {
    FileStatus s;
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.isLink = S_ISLNK(st.st_mode);
    s.isFile = S_ISREG(st.st_mode);
    s.isDir = S_ISDIR(st.st_mode);
    s.mode = st.st_mode & 07777;
    if (s.isLink) {
        // A link's own mode means nothing; a link that leads nowhere has none.
        struct stat target {};
        s.mode = ::stat(native(path).constData(), &target) == 0 ? target.st_mode & 07777 : 0;
    }
    return s;
}

QString PosixFileOps::canonical(const QString& path) {
    char resolved[PATH_MAX];
    if (!::realpath(native(path).constData(), resolved))
        return {};
    return QFile::decodeName(resolved);
}

bool PosixFileOps::makeDir(const QString& path, int* error) {
    return ::mkdir(native(path).constData(), 0755) == 0 || failed(error);
}

bool PosixFileOps::copyFile(const QString& from, const QString& to, int* error) {
    Fd in, out;
    in.fd = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in.fd < 0)
        return failed(error);
    // O_EXCL makes an existing name an error, and 0600 keeps the unfinished copy to its owner
    // until setMode gives the final mode.
    out.fd = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out.fd < 0)
        return failed(error);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(error);
        }
        if (n == 0)
            break;
        // One write may take less than asked: of 65536 bytes read, 40000 may go out first and the
        // other 25536 on the next pass.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = writeChunk(out.fd, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return failed(error);
            }
            done += w;
        }
    }
    // A file renamed into place must be whole even when the machine stops right after.
    if (::fsync(out.fd) != 0)
        return failed(error);
    // The guard lets go of the descriptor first, so it is closed once and the result of that close
    // can still be reported.
    const int fd = out.fd;
    out.fd = -1;
    return ::close(fd) == 0 || failed(error);
}

ssize_t PosixFileOps::writeChunk(int fd, const char* data, size_t size) {
    return ::write(fd, data, size);
}

bool PosixFileOps::setMode(const QString& path, mode_t mode, int* error) {
    return ::chmod(native(path).constData(), mode) == 0 || failed(error);
}

bool PosixFileOps::rename(const QString& from, const QString& to, int* error) {
    return ::rename(native(from).constData(), native(to).constData()) == 0 || failed(error);
}

bool PosixFileOps::removeFile(const QString& path, int* error) {
    return ::unlink(native(path).constData()) == 0 || failed(error);
}

bool PosixFileOps::removeDir(const QString& path, int* error) {
    return ::rmdir(native(path).constData()) == 0 || failed(error);
}

} // namespace replacer
