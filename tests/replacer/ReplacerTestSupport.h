#pragma once
// A program folder on disk for the replacer tests, and file operations that fail on cue.

#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <sys/stat.h>

namespace replacer::testing {

inline bool writeFile(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every file below folder (relative names, links included), sorted: what a failed install
// must leave exactly as it found.
inline QStringList listing(const QString& folder) {
    QStringList out;
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        if (e.isDir() && !e.isSymLink()) {
            out.append(e.fileName() + u'/');
            for (const QString& inner : listing(e.absoluteFilePath()))
                out.append(e.fileName() + u'/' + inner);
        } else {
            out.append(e.fileName());
        }
    }
    return out;
}

struct ProgramFolder {
    QTemporaryDir dir;
    QString path() const { return QFileInfo(dir.path()).canonicalFilePath(); }
    QString file(const QString& name) const { return path() + u'/' + name; }
    QString download(const QString& name) const { return path() + QStringLiteral("/DownLoad/") + name; }
};

// The real operations, with the n-th call (counting from 1) of one kind of step failing.
class FailingOps : public PosixFileOps {
public:
    enum class Step { None, Write, SetMode, MakeDir, Rename, RemoveFile };
    void failAt(Step step, int nth, int error) {
        step_ = step;
        nth_ = nth;
        error_ = error;
    }
    // Renames whose destination ends with this fail too (a restore that cannot be done).
    QString failRenamesTo;

    bool setMode(const QString& path, mode_t mode, int* error) override {
        return hit(Step::SetMode, error) ? false : PosixFileOps::setMode(path, mode, error);
    }
    bool makeDir(const QString& path, int* error) override {
        return hit(Step::MakeDir, error) ? false : PosixFileOps::makeDir(path, error);
    }
    bool rename(const QString& from, const QString& to, int* error) override {
        if (!failRenamesTo.isEmpty() && to.endsWith(failRenamesTo) &&
            from.endsWith(QStringLiteral(".replacer-old"))) {
            if (error)
                *error = EBUSY;
            return false;
        }
        return hit(Step::Rename, error) ? false : PosixFileOps::rename(from, to, error);
    }
    bool removeFile(const QString& path, int* error) override {
        return hit(Step::RemoveFile, error) ? false : PosixFileOps::removeFile(path, error);
    }

protected:
    // A full disk: files are written 16 bytes at a time, and from the n-th write on none goes.
    ssize_t writeChunk(int fd, const char* data, size_t size) override {
        if (step_ == Step::Write && ++count_ >= nth_) {
            errno = error_;
            return -1;
        }
        return PosixFileOps::writeChunk(fd, data, size > 16 ? 16 : size);
    }

private:
    bool hit(Step step, int* error) {
        if (step_ != step || ++count_ != nth_)
            return false;
        if (error)
            *error = error_;
        return true;
    }
    Step step_ = Step::None;
    int nth_ = 0;
    int error_ = 0;
    int count_ = 0;
};

} // namespace replacer::testing
