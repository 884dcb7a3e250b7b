/*
 * Reads and writes the account's MyTrade.ini. LoadPreferences first lets CopyDefaultSettings make
 * the file when it is missing, then fills a TUserPreferences key by key, with a default for each,
 * and writes two corrections back where needed. The object keeps only the two folder paths, so
 * each read or write call opens the file anew and no setting is cached between calls.
 */
#include "UserPreferences.h"

#include "foundation/uTranslation.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

const QString kParam = QStringLiteral("Param");

// The position in this table is the status index, shared with kColourDefaults and StatusColours.
// Moving an entry here alone would pair a key with the default of another status.
constexpr std::array<const char*, kStatusColourCount> kColourKeys{
    "ColorWithDrawAbolish", "ColorNotReport",  "ColorWaitReport", "ColorReported",        "ColorReportedWaitCancel",
    "ColorPartOverWaitCancel", "ColorPartCancel", "ColorCancel",   "ColorPartOver",        "ColorAllOver",
    "ColorAbolish",         "ColorReporting",  "ColorWaitCancel", "ColorCancelling",      "ColorWaitCheck",
    "ColorChecked",         "ColorCheckError"};
// Red is the lowest byte: 255 is red, 32768 = 128 × 256 is a mid green, 16711680 = 255 × 65536 is
// blue, and 8388736 = 128 × 65536 + 128 is purple.
constexpr std::array<int, kStatusColourCount> kColourDefaults{0, 16711680, 8388736, 32768, 0, 0, 0, 255, 0,
                                                              32768, 0, 0, 0, 0, 0, 0, 0};

// The four tables run in the same order, and position k in them ends up in OpenTimes[k] and
// CloseTimes[k].
constexpr std::array<const char*, 4> kOpenKeys{"ZZOT", "DLOT", "SHOT", "ZJOT"};
constexpr std::array<const char*, 4> kCloseKeys{"ZZCT", "DLCT", "SHCT", "ZJCT"};
constexpr std::array<const char*, 4> kOpenDefaults{"09:00", "09:00", "09:00", "09:15"};
constexpr std::array<const char*, 4> kCloseDefaults{"15:00", "15:00", "15:00", "15:15"};

const QString kDefaultFieldOrder = QStringLiteral("合约|买卖|开平|价格|数量|");

// "HH" or "MM": digits only, read without the locale.
std::optional<int> timePart(const QString& text) {
    // The flag is needed because toInt returns 0 both for "00" and for a text that is no number.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QString ShortcutKey(int index) {
    // Index 9 gives "9", 10 gives "A" and 35 gives "Z". The index is not checked, so callers must
    // stay within 0 to 35.
    return index < 10 ? QString(QChar('0' + index)) : QString(QChar('A' + index - 10));
}

const char* StatusColourKey(int index) {
    // at() throws std::out_of_range for an index of 17 or more. A negative index becomes a huge
    // unsigned number in the cast and throws as well.
    return kColourKeys.at(static_cast<std::size_t>(index));
}

int DefaultStatusColour(int index) {
    return kColourDefaults.at(static_cast<std::size_t>(index));
}

int QuotationTimeToMs(const QString& text) {
    // "09:15" gives 9 × 3600000 + 15 × 60000 = 33300000. "09:15:00" splits into three parts and
    // gives -1.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return -1;
    const std::optional<int> hours = timePart(parts[0]);
    const std::optional<int> minutes = timePart(parts[1]);
    if (!hours || !minutes)
        return -1;
    return *hours * 3600000 + *minutes * 60000;
}

TPreferencesFile::TPreferencesFile(QString accountFolder, QString programFolder)
    : accountFolder_(std::move(accountFolder)), programFolder_(std::move(programFolder)) {}

QString TPreferencesFile::Path() const {
    return accountFolder_ + QStringLiteral("/MyTrade.ini");
}

QString TPreferencesFile::DefaultSettingsPath() const {
    return programFolder_ + QStringLiteral("/Default.ini");
}

bool TPreferencesFile::ReadBool(const IniFile& ini, const QString& section, const QString& key, bool defaultValue) {
    bool ok = false; // QString's conversion ignores the user's locale
    // The text must be a whole number: "2" reads as true and " 0 " as false, while a word such as
    // "True" fails the conversion and gives the default.
    const long long value = ini.readString(section, key).trimmed().toLongLong(&ok);
    return ok ? value != 0 : defaultValue;
}

int TPreferencesFile::ReadInt(const IniFile& ini, const QString& section, const QString& key, int defaultValue) {
    return static_cast<int>(ini.readInteger(section, key, defaultValue));
}

bool TPreferencesFile::CopyDefaultSettings() const {
    const QString target = Path();
    // True here means that no copy was due: existing preferences are never overwritten, and
    // without a Default.ini there is nothing to copy.
    if (QFileInfo::exists(target) || !QFileInfo::exists(DefaultSettingsPath()))
        return true;
    if (!QFile::copy(DefaultSettingsPath(), target))
        return false;
    // QFile::copy keeps the source's permissions; a read-only Default.ini must not give a
    // preferences file that can never be written.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Opened only after the permissions are set, because the loop below writes to the copy.
    IniFile ini(target);
    for (int i = 0; i < 4; ++i) {
        const QString key = QLatin1String(kSoundKeys[static_cast<std::size_t>(i)]);
        // A sound key missing from the copy takes its default file name, so after a full pass the
        // copy holds all four keys. With the program in "/opt/app", "a.wav" becomes
        // "/opt/app/a.wav".
        const QString value = ini.readString(kParam, key, DefaultSoundFile(i));
        // Only a relative path is beside the program; a full one names its own place.
        const QString full = QDir::isRelativePath(value) ? programFolder_ + QLatin1Char('/') + value : value;
        if (!ini.writeString(kParam, key, full))
            return false;
    }
    return true;
}

TUserPreferences TPreferencesFile::LoadPreferences() const {
    // The result is ignored on purpose of loading: a failed copy does not stop the login settings
    // from being filled, since every key below has a fallback.
    CopyDefaultSettings();
    IniFile ini(Path());
    TUserPreferences p;
    const auto b = [&](const char* key, bool def) { return ReadBool(ini, kParam, QLatin1String(key), def); };
    const auto i = [&](const char* key, int def) { return ReadInt(ini, kParam, QLatin1String(key), def); };

    p.UseQuickCode = b("UseQuickCode", false);
    p.UseQuickMode = b("UseQuickMode", false);
    if (p.UseQuickCode && p.UseQuickMode) {
        // One key cannot mean a contract and a product at once.
        p.UseQuickMode = false;
        ini.writeString(kParam, QStringLiteral("UseQuickMode"), QStringLiteral("0"));
    }
    // Both sets are filled whichever of the two switches is on, so the shortcuts of a switched-off
    // kind are still available to the caller.
    for (int k = 0; k < kShortcutKeyCount; ++k) {
        p.CodeShortcuts[static_cast<std::size_t>(k)] = ini.readString(QStringLiteral("QuickCode"), ShortcutKey(k));
        p.ProductShortcuts[static_cast<std::size_t>(k)] = ini.readString(QStringLiteral("QuickMode"), ShortcutKey(k));
    }

    p.DonotClearLastEntrustData = b("DonotClearLastEntrustData", false);
    p.DlClickWithDrawShowMessageBox = b("DlClickWithDrawShowMessageBox", true);
    p.ConfirmEntrust = b("ConfirmEntrust", false);
    p.FlashEntrustPrice = i("FlashEntrustPrice", 0);
    // The position totals are worded for the Chinese interface only.
    p.ShowTotalHolds = b("ShowTotalHolds", false) && LType() != kEnglishLType;
    p.HoldFHeight = i("HoldFHeight", 145);
    p.EntrustShowHold = b("EntrustShowHold", false);
    p.MainShowCanWithDraw = b("MainShowCanWithDraw", false);
    p.QryHoldByAction = ReadBool(ini, kParam, QStringLiteral("查持仓区分投机套保"), false);
    p.UseSoundHint = b("UseSoundHint", false);
    p.SoundTimes = i("SoundTimes", 1);
    p.UPDOWNTAB = b("UPDOWNTAB", true);
    p.LEFTRIGHTTAB = b("LEFTRIGHTTAB", false);
    p.UseAutoLock = b("UseAutoLock", false);
    const int lockMinutes = i("AutoLockTime", 5);
    // Turns minutes into seconds: 5 gives 300. Zero or a negative number gives 60, so the shortest
    // lock time is one minute.
    p.AutoLockTime = lockMinutes <= 0 ? 60 : lockMinutes * 60;
    p.DopOpenNeedConfirm = b("DopOpenNeedConfirm", true);
    p.QuickDropOpenNeedConfirm = b("QuickDropOpenNeedConfirm", true);
    p.ShfeMOrderToHLPrice = b("ShfeMOrderToHLPrice", false);
    p.OpenDropTodayAndHis = b("OpenDropTodayAndHis", false);
    p.AutoJumpToQuery = b("AutoJumpToQuery", false);
    p.DropOpenType = i("DropOpenType", 0);
    p.MiniToTray = b("MiniToTray", false);
    p.ShowNameOnTask = b("ShowNameOnTask", true);
    p.UsePreEntrust = b("UsePreEntrust", false);
    p.QuickDropNeedConfirm = b("QuickDropNeedConfirm", true);
    p.ShowErrorMsg = b("ShowErrorMsg", false);
    p.ShowInfoHint = b("ShowInfoHint", true);
    p.ShowStatus = b("ShowStatus", true);
    p.ShowToolBar = b("ShowToolBar", true);
    p.LockToolBar = b("LockToolBar", false);
    p.MainMenuW = i("MainMenuW", 320);
    p.SHFirstCloseToday = b("SHFirstCloseToday", true);
    p.AutoFillClosing = b("AutoFillClosing", false);
    p.MarketOrder = b("MarketOrder", false);
    p.SimpleEntrustPanel = b("SimpleEntrustPanel", false);
    // The cast keeps the lowest byte only: 257 becomes 1 and -1 becomes 255.
    p.WithDrawAllType = static_cast<std::uint8_t>(i("WithDrawAllType", 0));
    p.EKEYIndex = i("EKEYIndex", 0);

    // Goes through a second IniFile on the same path, so that the key and its default of 1 are
    // kept in one place for both ways of reading the style.
    p.EntrustStyle = ReadEntrustStyle();
    p.EntrustFieldOrder = ini.readString(QStringLiteral("EntrustOrder"), QStringLiteral("Order"));
    // A missing or blank order is replaced and also written back, so the file itself names the
    // field order from then on.
    if (p.EntrustFieldOrder.trimmed().isEmpty()) {
        p.EntrustFieldOrder = kDefaultFieldOrder;
        ini.writeString(QStringLiteral("EntrustOrder"), QStringLiteral("Order"), kDefaultFieldOrder);
    }

    for (int k = 0; k < kStatusColourCount; ++k)
        p.StatusColours[static_cast<std::size_t>(k)] =
            ReadInt(ini, QStringLiteral("EntrustStatusColor"), QLatin1String(StatusColourKey(k)), DefaultStatusColour(k));

    const QString priceLink = QStringLiteral("PriceLink");
    // The lower limit applies after the default: a missing key gives 500, while 50, 0 or a
    // negative number gives 100.
    p.FlashShowTime = std::max(100, ReadInt(ini, priceLink, QStringLiteral("FlashShowTime"), 500));
    p.UseHQFlash = ReadBool(ini, priceLink, QStringLiteral("UseHQFlash"), false);
    p.UseQuotationNet = ReadBool(ini, priceLink, QStringLiteral("UseQuotationNet"), true);
    p.UsePriceLink = ReadBool(ini, priceLink, QStringLiteral("UsePriceLink"), true);

    p.ProfitColour = ReadInt(ini, QStringLiteral("HoldProfitLose"), QStringLiteral("Profit"), 255);
    p.LoseColour = ReadInt(ini, QStringLiteral("HoldProfitLose"), QStringLiteral("Lose"), 32768);

    for (int k = 0; k < 4; ++k) {
        const auto s = static_cast<std::size_t>(k);
        // The fallback is a full path, like those CopyDefaultSettings writes. A value found in the
        // file is taken as it stands, so a relative path stays relative here.
        p.SoundFiles[s] = ini.readString(kParam, QLatin1String(kSoundKeys[s]),
                                         programFolder_ + QLatin1Char('/') + DefaultSoundFile(k));
        // The key numbers start at 1, so k = 0 reads EntrustOKTime1. The temporary byte array
        // lives until the end of this statement, which keeps the pointer valid during the call.
        p.SoundIntervals[s] = i(QStringLiteral("EntrustOKTime%1").arg(k + 1).toLatin1().constData(), 0);
    }
    const QString quotation = QStringLiteral("Quotation");
    p.UseQuoSound = ReadBool(ini, quotation, QStringLiteral("UseQuoSound"), false);
    p.OpenSound = ini.readString(quotation, QStringLiteral("OpenSound"));
    p.CloseSound = ini.readString(quotation, QStringLiteral("CloseSound"));
    for (std::size_t k = 0; k < 4; ++k) {
        // The default is a text and passes through the same conversion: a missing ZJOT becomes
        // "09:15" and so 33300000. A time that is present but malformed gives -1, not the default.
        p.OpenTimes[k] = QuotationTimeToMs(ini.readString(quotation, QLatin1String(kOpenKeys[k]), QLatin1String(kOpenDefaults[k])));
        p.CloseTimes[k] = QuotationTimeToMs(ini.readString(quotation, QLatin1String(kCloseKeys[k]), QLatin1String(kCloseDefaults[k])));
    }

    p.FundHold = i("FundHold", 2);
    p.ShowLevelPrice = b("ShowLevelPrice", false);
    p.WithdrawOnlyPrice = b("WithdrawOnlyPrice", false);
    p.DbFastClose = b("DbFastClose", false);
    return p;
}

int TPreferencesFile::ReadEntrustStyle() const {
    return ReadInt(IniFile(Path()), QStringLiteral("EntrustOrder"), QStringLiteral("Style"), 1);
}

bool TPreferencesFile::WriteOptionString(const QString& section, const QString& key, const QString& value) const {
    return IniFile(Path()).writeString(section, key, value);
}

bool TPreferencesFile::WriteOptionInteger(const QString& section, const QString& key, long long value) const {
    return IniFile(Path()).writeInteger(section, key, value);
}

bool TPreferencesFile::WriteOptionBool(const QString& section, const QString& key, bool value) const {
    // Written as digits because ReadBool accepts numbers only; a word would read back as the
    // default.
    return WriteOptionString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace {

bool writeShortcuts(const QString& path, const QString& section, const std::array<QString, kShortcutKeyCount>& values) {
    IniFile ini(path);
    bool ok = true;
    // The write stands left of the &&, so it runs for every key even after one has failed. With
    // the operands swapped, the first failure would skip all later keys. The result is true only
    // when all 36 writes succeeded.
    for (int k = 0; k < kShortcutKeyCount; ++k)
        ok = ini.writeString(section, ShortcutKey(k), values[static_cast<std::size_t>(k)]) && ok;
    return ok;
}

} // namespace

bool TPreferencesFile::WriteCodeShortcuts(const std::array<QString, kShortcutKeyCount>& codes) const {
    return writeShortcuts(Path(), QStringLiteral("quickcode"), codes);
}

bool TPreferencesFile::WriteProductShortcuts(const std::array<QString, kShortcutKeyCount>& products) const {
    return writeShortcuts(Path(), QStringLiteral("QuickMode"), products);
}
