#include "IniFile.h"

#include "Gbk.h"

#include <QFile>
#include <QSaveFile>
// Values stay raw GBK bytes: no conversion, and no dependency on a converter library.
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <charconv>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace {

// One lock for every INI file of the process: reads and writes are short, and a single
// lock cannot deadlock.
std::mutex& iniMutex() {
    static std::mutex m;
    return m;
}

// What identifies one content of a file: its status on disk for changes made by other
// processes, and a per-path count of this process's own saves, which a coarse file-time
// could miss.
struct Stamp {
    bool exists = false;
    qint64 size = -1;
    qint64 modifiedNs = -1;
    quint64 inode = 0;
    quint64 generation = 0;
    bool operator==(const Stamp&) const = default;
};

std::map<QString, quint64>& saveGenerations() {
    static std::map<QString, quint64> generations;
    return generations;
}

Stamp stampOf(const QString& path) {
    Stamp stamp;
    stamp.generation = saveGenerations()[path];
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.modifiedNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.inode = st.st_ino;
    return stamp;
}

// Items of SimpleIni's lists in file order.
template <typename List> QStringList namesInOrder(List list) {
    list.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList names;
    for (const auto& entry : list)
        names << gbk::decode(entry.pItem);
    return names;
}

} // namespace

struct IniFile::State {
    CSimpleIniA ini{false, false, false};
    Stamp stamp;
    bool loaded = false;
    bool unreadable = false; // the file exists but its content could not be read

    // Re-reads the file when it changed on disk since the last read or write.
    void refresh(const QString& path) {
        const Stamp now = stampOf(path);
        if (loaded && now == stamp)
            return;
        ini.Reset();
        unreadable = false;
        if (now.exists) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                QByteArray bytes = file.readAll();
                // The parser stops at a NUL byte (a file cut by a crash, a stray editor): what
                // follows would be unseen and dropped by the next write.
                bytes.replace('\0', ' ');
                unreadable = file.error() != QFileDevice::NoError ||
                             ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) < 0;
            } else {
                unreadable = true;
            }
        }
        stamp = now;
        loaded = true;
    }

    bool save(const QString& path) {
        // Writing what was read would replace every setting of a file that could not be read.
        if (unreadable)
            return false;
        std::string data;
        // Never with the UTF-8 signature: the program's files are GBK.
        if (ini.Save(data, false) < 0)
            return false;
        // A key of the unnamed section whose name begins with the byte-order mark's bytes
        // would stand at byte 0, where the next read takes them for the mark and drops the
        // key: a blank line in front keeps them part of its name.
        if (data.starts_with(SI_UTF8_SIGNATURE))
            data = SI_NEWLINE_A + data;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(data.data(), static_cast<qint64>(data.size()));
        if (!file.commit())
            return false;
        ++saveGenerations()[path];
        stamp = stampOf(path);
        return true;
    }
};

IniFile::IniFile(QString path) : path_(std::move(path)), state_(std::make_unique<State>()) {}
IniFile::~IniFile() = default;

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    std::lock_guard lock(iniMutex());
    state_->refresh(path_);
    const char* value =
        state_->ini.GetValue(gbk::encode(section).constData(), gbk::encode(key).constData(), nullptr);
    return value ? gbk::decode(value) : defaultValue;
}

long long IniFile::readInteger(const QString& section, const QString& key, long long defaultValue) const {
    const QByteArray text = readString(section, key).trimmed().toLatin1();
    long long value = 0;
    const char* end = text.constData() + text.size();
    auto [ptr, ec] = std::from_chars(text.constData(), end, value);
    return (ec == std::errc() && ptr == end && !text.isEmpty()) ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    const QString text = readString(section, key).trimmed().toLower();
    if (text == QLatin1String("1") || text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("0") || text == QLatin1String("false"))
        return false;
    return defaultValue;
}

double IniFile::readFloat(const QString& section, const QString& key, double defaultValue) const {
    const QByteArray text = readString(section, key).trimmed().toLatin1();
    double value = 0;
    const char* end = text.constData() + text.size();
    auto [ptr, ec] = std::from_chars(text.constData(), end, value);
    return (ec == std::errc() && ptr == end && !text.isEmpty()) ? value : defaultValue;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    std::lock_guard lock(iniMutex());
    state_->refresh(path_);
    state_->ini.SetValue(gbk::encode(section).constData(), gbk::encode(key).constData(),
                         gbk::encode(value).constData());
    return state_->save(path_);
}

bool IniFile::writeInteger(const QString& section, const QString& key, long long value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeFloat(const QString& section, const QString& key, double value) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return writeString(section, key, QString::fromLatin1(buffer, ec == std::errc() ? ptr - buffer : 0));
}

bool IniFile::deleteKey(const QString& section, const QString& key) {
    std::lock_guard lock(iniMutex());
    state_->refresh(path_);
    if (!state_->ini.Delete(gbk::encode(section).constData(), gbk::encode(key).constData()))
        return true;
    return state_->save(path_);
}

bool IniFile::eraseSection(const QString& section) {
    std::lock_guard lock(iniMutex());
    state_->refresh(path_);
    if (!state_->ini.Delete(gbk::encode(section).constData(), nullptr))
        return true;
    return state_->save(path_);
}

bool IniFile::sectionExists(const QString& section) const {
    std::lock_guard lock(iniMutex());
    state_->refresh(path_);
    return state_->ini.GetSection(gbk::encode(section).constData()) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    std::lock_guard lock(iniMutex());
    state_->refresh(path_);
    return state_->ini.GetValue(gbk::encode(section).constData(), gbk::encode(key).constData(), nullptr) !=
           nullptr;
}

QStringList IniFile::readSections() const {
    std::lock_guard lock(iniMutex());
    state_->refresh(path_);
    CSimpleIniA::TNamesDepend sections;
    state_->ini.GetAllSections(sections);
    return namesInOrder(sections);
}

QStringList IniFile::readSection(const QString& section) const {
    std::lock_guard lock(iniMutex());
    state_->refresh(path_);
    CSimpleIniA::TNamesDepend keys;
    state_->ini.GetAllKeys(gbk::encode(section).constData(), keys);
    return namesInOrder(keys);
}

QStringList IniFile::readSectionValues(const QString& section) const {
    std::lock_guard lock(iniMutex());
    state_->refresh(path_);
    const QByteArray sectionName = gbk::encode(section);
    CSimpleIniA::TNamesDepend keys;
    state_->ini.GetAllKeys(sectionName.constData(), keys);
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList lines;
    for (const auto& k : keys) {
        const char* value = state_->ini.GetValue(sectionName.constData(), k.pItem, "");
        lines << gbk::decode(k.pItem) + QLatin1Char('=') + gbk::decode(value);
    }
    return lines;
}
