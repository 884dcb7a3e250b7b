#pragma once
// The account's preferences file MyTrade.ini: every key the main window reads, with its
// default, the first copy from Default.ini, and the writers. Every read takes the default
// when the key is missing or no number; every write opens the file, writes one value and
// saves it, so that a dialog that changes the same file in between loses nothing.

#include "foundation/ui/Sound.h" // kSoundKeys, DefaultSoundFile

#include <QString>
#include <array>

class IniFile;

inline constexpr int kShortcutKeyCount = 36; // "0".."9", "A".."Z"
inline constexpr int kStatusColourCount = 17;

// [Param] of the first table, [EntrustOrder], [PriceLink], [HoldProfitLose], [Quotation],
// [QuickCode] and [QuickMode], as read after login.
struct TUserPreferences {
    // [Param]
    bool UseQuickCode = false;
    bool UseQuickMode = false;
    bool DonotClearLastEntrustData = false;
    bool DlClickWithDrawShowMessageBox = true;
    bool ConfirmEntrust = false;
    int FlashEntrustPrice = 0;
    bool ShowTotalHolds = false;
    int HoldFHeight = 145;
    bool EntrustShowHold = false;
    bool MainShowCanWithDraw = false;
    bool QryHoldByAction = false; // "查持仓区分投机套保"
    bool UseSoundHint = false;
    int SoundTimes = 1;
    bool UPDOWNTAB = true;
    bool LEFTRIGHTTAB = false;
    bool UseAutoLock = false;
    int AutoLockTime = 300; // seconds; the file holds minutes
    bool DopOpenNeedConfirm = true;
    bool QuickDropOpenNeedConfirm = true;
    bool ShfeMOrderToHLPrice = false;
    bool OpenDropTodayAndHis = false;
    bool AutoJumpToQuery = false;
    int DropOpenType = 0;
    bool MiniToTray = false;
    bool ShowNameOnTask = true;
    bool UsePreEntrust = false;
    bool QuickDropNeedConfirm = true;
    bool ShowErrorMsg = false;
    bool ShowInfoHint = true;
    bool ShowStatus = true;
    bool ShowToolBar = true;
    bool LockToolBar = false;
    int MainMenuW = 320;
    bool SHFirstCloseToday = true;
    bool AutoFillClosing = false;
    bool MarketOrder = false;
    bool SimpleEntrustPanel = false;
    int WithDrawAllType = 0; // one byte
    int FundHold = 2;
    bool ShowLevelPrice = false;
    bool WithdrawOnlyPrice = false;
    bool DbFastClose = false;
    // EntrustOKSound, EntrustFalseSound, RealBackSound, WithDrawSound: full paths.
    std::array<QString, 4> SoundFiles;
    // EntrustOKTime1 .. EntrustOKTime4, seconds.
    std::array<int, 4> SoundIntervals{0, 0, 0, 0};
    int EKEYIndex = 0;

    // [EntrustOrder]
    int EntrustStyle = 1; // 0: one-row entry panel
    QString EntrustFieldOrder;

    // [EntrustStatusColor], colour numbers (blue × 65536 + green × 256 + red), in the order
    // of StatusColourKey.
    std::array<int, kStatusColourCount> StatusColours{};

    // [PriceLink]
    int FlashShowTime = 500; // ms, at least 100
    bool UseHQFlash = false;
    bool UseQuotationNet = true;
    bool UsePriceLink = true;

    // [HoldProfitLose]
    int ProfitColour = 255;
    int LoseColour = 32768;

    // [Quotation]
    bool UseQuoSound = false;
    QString OpenSound;
    QString CloseSound;
    // Milliseconds since midnight by exchange F1..F4; -1 for a time that is no "HH:MM".
    std::array<int, 4> OpenTimes{};
    std::array<int, 4> CloseTimes{};

    // [QuickCode], [QuickMode] by key index.
    std::array<QString, kShortcutKeyCount> CodeShortcuts;
    std::array<QString, kShortcutKeyCount> ProductShortcuts;
};


// "0".."9", "A".."Z".
QString ShortcutKey(int index);
const char* StatusColourKey(int index);
int DefaultStatusColour(int index);
// "HH:MM" as milliseconds since midnight; -1 unless it splits at ":" into exactly two numbers.
int QuotationTimeToMs(const QString& text);

class TPreferencesFile {
public:
    // accountFolder holds MyTrade.ini; programFolder holds Default.ini and the sounds.
    TPreferencesFile(QString accountFolder, QString programFolder);

    QString Path() const;              // accountFolder/MyTrade.ini
    QString DefaultSettingsPath() const; // programFolder/Default.ini

    // Makes MyTrade.ini from Default.ini when it is missing and Default.ini exists; the four
    // sound paths of the copy become full paths (a path that is full already is kept). False
    // only when a copy was due and failed.
    bool CopyDefaultSettings() const;

    // Makes the file when missing, then reads every key. Both shortcut kinds on: the product
    // shortcuts are switched off and the file corrected.
    TUserPreferences LoadPreferences() const;
    // Only [EntrustOrder] Style.
    int ReadEntrustStyle() const;

    bool WriteOptionString(const QString& section, const QString& key, const QString& value) const;
    bool WriteOptionInteger(const QString& section, const QString& key, long long value) const;
    bool WriteOptionBool(const QString& section, const QString& key, bool value) const;
    bool WriteCodeShortcuts(const std::array<QString, kShortcutKeyCount>& codes) const;
    bool WriteProductShortcuts(const std::array<QString, kShortcutKeyCount>& products) const;

    // A Boolean as this file keeps it: "1"/"0", read True for any non-zero number.
    static bool ReadBool(const IniFile& ini, const QString& section, const QString& key, bool defaultValue);
    static int ReadInt(const IniFile& ini, const QString& section, const QString& key, int defaultValue);

private:
    QString accountFolder_;
    QString programFolder_;
};
