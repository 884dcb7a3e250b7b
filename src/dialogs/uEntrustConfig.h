#pragma once
// What the order-entry preferences dialog reads from and writes to the account's MyTrade.ini:
// which control edits which key, and the dialog's own read defaults (for the close times
// they differ from the main window's). The main window reads the same keys back through
// TPreferencesFile::LoadPreferences after OK.

#include <QString>
#include <QStringList>
#include <array>
#include <span>

class TSoundManager;

// A check box and its key; section "Param" unless named.
struct TConfigCheck {
    const char* control;
    const char* caption;
    const char* key;
    bool readDefault;
    const char* hint = "";
    const char* section = "Param";
};

// Page "常规" in its order, then the check boxes of the other pages.
std::span<const TConfigCheck> GeneralChecks();
std::span<const TConfigCheck> OtherChecks(); // page "其它设置"
extern const TConfigCheck kUseSoundCheck;    // page "声音设置"
extern const TConfigCheck kUseQuoSoundCheck; // page "开盘收盘"

// The five order-entry fields in their default order, as stored.
QStringList DefaultEntrustFieldOrder();

// The state of the main window the dialog shows and keeps.
struct TMainWindowLook {
    bool ShowLevelPrice = false; // "行情盘口" ticked
    int ProfitColour = 255;      // colour numbers (blue x 65536 + green x 256 + red)
    int LoseColour = 32768;
    int FundHold = 2;
};

struct TEntrustConfigValues {
    std::vector<bool> General; // by GeneralChecks()
    std::vector<bool> Other;   // by OtherChecks()
    QString AutoLockTime;      // minutes as shown
    int DropOpenType = 0;
    int WithDrawAllType = 0;
    QStringList FieldOrder; // shown (translated) names
    int EntrustStyle = 1;
    bool UseSoundHint = false;
    std::array<QString, 4> SoundFiles;  // EntrustOKSound ... WithDrawSound
    std::array<QString, 4> SoundTimes;  // EntrustOKTime1 ... EntrustOKTime4 as shown
    bool DisconnectSound = true;        // both link alerts on
    QString TradeSound, TradeInterval;  // the trade-link alert
    QString PushSound, PushInterval;    // the push-link alert
    bool UseQuoSound = false;
    QString OpenSound, CloseSound;
    std::array<QString, 4> OpenTimes;  // ZZOT DLOT SHOT ZJOT
    std::array<QString, 4> CloseTimes; // ZZCT DLCT SHCT ZJCT
    int ProfitColour = 255;
    int LoseColour = 32768;
    int FundHold = 2;
};

// True for "HH:MM" with an hour from 0 to 23 and a minute from 0 to 59, five characters.
bool IsValidHourMinute(const QString& text);
// A time field's text after leaving it: trimmed, or empty when it is no valid "HH:MM".
QString NormalisedTimeField(const QString& text);

class TEntrustConfigFile {
public:
    // programFolder: where the default order sounds are.
    TEntrustConfigFile(QString iniPath, QString programFolder);

    // Reads every key with the dialog's defaults. Loading also writes: UseQuickMode off when
    // both quick-code keys are set, and ShowLevelPrice from the main window. sounds (may be
    // null) gives the link alerts.
    TEntrustConfigValues Load(const TMainWindowLook& look, const TSoundManager* sounds) const;
    // Writes every key, then the link alerts into sounds and Sound.ini. False when a write
    // failed.
    bool Save(const TEntrustConfigValues& values, TSoundManager* sounds) const;

private:
    QString iniPath_;
    QString programFolder_;
};
