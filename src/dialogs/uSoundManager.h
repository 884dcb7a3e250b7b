#pragma once
// The two alerts the client sounds when a server link is lost, one for the trade link and one
// for the push (quote) link, kept in the account's Sound.ini. The main window makes one
// manager at start-up, calls LoadSounds when it reads the account's preferences and PlayAlert
// from IMainWindowLink::PlayLinkAlert; the order-entry preferences edit and save the records.

#include "comm/CommClock.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class Sound;

// path as a file: a relative path is taken from the program folder, whatever the current
// folder is (the shipped sounds are named relative to it).
QString ResolveProgramPath(const QString& programFolder, const QString& path);

enum class TAlertKind { TradeLink = 0, PushLink = 1 };

struct TAlertRecord {
    bool Enabled = true;
    QString Path;               // at most kMaxPathLength characters; relative to the program folder
    std::uint32_t Interval = 0; // seconds between two plays
    // Tick count of the last play; none before the first, so that the first loss always
    // sounds, however young the tick count is.
    std::optional<std::uint32_t> LastPlayed;
};

class TSoundManager {
public:
    static constexpr int kMaxPathLength = 255;
    // The longest interval whose milliseconds fit the 32-bit tick count.
    static constexpr std::uint32_t kMaxIntervalSeconds = UINT32_MAX / 1000;

    // programFolder: relative sound paths (the defaults among them) are beside the program,
    // whatever the current folder is.
    TSoundManager(Sound& sound, TickClock clock, QString programFolder);

    // The account's folder, which holds Sound.ini; set when the account's preferences load.
    void SetAccountFolder(const QString& folder) { accountFolder_ = folder; }
    QString SoundFilePath() const;

    // Both records from Sound.ini, with the defaults for what is missing. Play times are kept.
    void LoadSounds();
    // Can, Path and Delay of both records; false when the file could not be written.
    bool SaveSounds() const;

    // Plays the record's file when it is enabled, has a path, its interval has passed since
    // its last play and the file exists; true when it was started.
    bool PlayAlert(TAlertKind kind);
    // By section name ("TradeDisConnect", "HQDisConnect"), as IMainWindowLink names them;
    // another name plays nothing.
    bool PlayAlert(const QString& section);

    TAlertRecord& Record(TAlertKind kind) { return records_[static_cast<std::size_t>(kind)]; }
    const TAlertRecord& Record(TAlertKind kind) const { return records_[static_cast<std::size_t>(kind)]; }

    // The file a record's path names: a relative path is taken from the program folder.
    QString ResolvePath(const QString& path) const;

    static QString SectionOf(TAlertKind kind);
    static QString DefaultPath(TAlertKind kind); // "res/sound/交易断开.wav", "res/sound/行情断开.wav"

private:
    Sound& sound_;
    TickClock clock_;
    QString programFolder_;
    QString accountFolder_;
    std::array<TAlertRecord, 2> records_;
};
