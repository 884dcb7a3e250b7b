#pragma once
// INI files as the program keeps them: section and key names matched without regard to
// case, values held as GBK bytes, every read answered with a default, every write saved
// to disk at once. Several IniFile objects (on several threads) may use one file: each
// operation re-reads a file that changed on disk and writes are serialised process-wide,
// so no write is lost to another object's stale copy.

#include <QString>
#include <QStringList>
#include <memory>

class IniFile {
public:
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& path() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // A value that is not a whole number (after trimming) reads as the default.
    long long readInteger(const QString& section, const QString& key, long long defaultValue = 0) const;
    // "1"/"0", "true"/"false" (any case); anything else reads as the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;
    double readFloat(const QString& section, const QString& key, double defaultValue = 0.0) const;

    // Each write saves the file; false when it could not be saved.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, long long value);
    bool writeBool(const QString& section, const QString& key, bool value);
    bool writeFloat(const QString& section, const QString& key, double value);

    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    // Names in file order.
    QStringList readSections() const;
    QStringList readSection(const QString& section) const;
    // "key=value" lines of a section, in file order.
    QStringList readSectionValues(const QString& section) const;

private:
    struct State;
    QString path_;
    std::unique_ptr<State> state_;
};
