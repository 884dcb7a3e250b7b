/*
 * Keeps one record for each of the two link alerts, moves them between memory and Sound.ini, and
 * plays them no more often than their interval allows. The constructor fills in the default paths,
 * so an alert can sound before anything is loaded. LoadSounds and SaveSounds build the file's path
 * from the account folder, so SetAccountFolder must come first.
 */
#include "uSoundManager.h"

#include "foundation/ui/Sound.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The loops below run over this table. A further kind also needs room in records_ and its own case
// in SectionOf and DefaultPath, which treat everything but TradeLink as the push link.
constexpr std::array<TAlertKind, 2> kKinds{TAlertKind::TradeLink, TAlertKind::PushLink};

} // namespace

TSoundManager::TSoundManager(Sound& sound, TickClock clock, QString programFolder)
    : sound_(sound), clock_(std::move(clock)), programFolder_(std::move(programFolder)) {
    for (TAlertKind kind : kKinds)
        Record(kind).Path = DefaultPath(kind);
}

QString TSoundManager::SectionOf(TAlertKind kind) {
    return kind == TAlertKind::TradeLink ? QStringLiteral("TradeDisConnect") : QStringLiteral("HQDisConnect");
}

QString TSoundManager::DefaultPath(TAlertKind kind) {
    return kind == TAlertKind::TradeLink ? QStringLiteral("res/sound/交易断开.wav")
                                         : QStringLiteral("res/sound/行情断开.wav");
}

QString TSoundManager::SoundFilePath() const {
    return QDir(accountFolder_).filePath(QStringLiteral("Sound.ini"));
}

void TSoundManager::LoadSounds() {
    IniFile ini(SoundFilePath());
    for (TAlertKind kind : kKinds) {
        const QString section = SectionOf(kind);
        TAlertRecord& r = Record(kind);
        r.Enabled = ini.readBool(section, QStringLiteral("Can"), true);
        r.Path = ini.readString(section, QStringLiteral("Path"), DefaultPath(kind)).left(kMaxPathLength);
        // Held in 64 bits so that it can be clamped before narrowing: 5000000 becomes 4294967,
        // whose milliseconds still fit 32 bits. Code that sets Interval through Record has to keep
        // the same limit.
        const long long delay = ini.readInteger(section, QStringLiteral("Delay"), 0);
        // The record holds an unsigned 32-bit count: a negative delay means no wait at all.
        r.Interval = delay < 0 ? 0u : static_cast<std::uint32_t>(std::min<long long>(delay, kMaxIntervalSeconds));
    }
}

bool TSoundManager::SaveSounds() const {
    IniFile ini(SoundFilePath());
    bool ok = true;
    for (TAlertKind kind : kKinds) {
        const QString section = SectionOf(kind);
        const TAlertRecord& r = Record(kind);
        // The write stands left of &&, so the remaining keys are still written after one has
        // failed.
        ok = ini.writeBool(section, QStringLiteral("Can"), r.Enabled) && ok;
        ok = ini.writeString(section, QStringLiteral("Path"), r.Path.left(kMaxPathLength)) && ok;
        ok = ini.writeInteger(section, QStringLiteral("Delay"), r.Interval) && ok;
    }
    return ok;
}

QString ResolveProgramPath(const QString& programFolder, const QString& path) {
    // An empty path stays empty, since QDir::filePath would turn it into the program folder
    // itself.
    if (path.isEmpty() || !QDir::isRelativePath(path))
        return path;
    return QDir(programFolder).filePath(path);
}

QString TSoundManager::ResolvePath(const QString& path) const {
    return ResolveProgramPath(programFolder_, path);
}

bool TSoundManager::PlayAlert(TAlertKind kind) {
    TAlertRecord& r = Record(kind);
    if (!r.Enabled || r.Path.isEmpty())
        return false;
    // Across a wrap, a last play at 4294967000 and a now of 704 differ by 1000, so an interval of
    // 1 second has just passed.
    const std::uint32_t now = clock_();
    // Unsigned difference: a tick count that wrapped between two plays still measures right.
    // The interval is capped on load, so the product cannot overflow.
    if (r.LastPlayed && now - *r.LastPlayed < r.Interval * 1000u)
        return false;
    const QString file = ResolvePath(r.Path);
    // Tested before LastPlayed is set, so a missing file does not use up the interval.
    if (!QFileInfo(file).isFile())
        return false;
    sound_.Play(file);
    r.LastPlayed = now;
    return true;
}

bool TSoundManager::PlayAlert(const QString& section) {
    // Names are matched through SectionOf, so the names accepted here are the section names in
    // Sound.ini, in any letter case.
    for (TAlertKind kind : kKinds) {
        if (section.compare(SectionOf(kind), Qt::CaseInsensitive) == 0)
            return PlayAlert(kind);
    }
    return false;
}
