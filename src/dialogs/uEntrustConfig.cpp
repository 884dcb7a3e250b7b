/*
 * Moves the order-entry preferences between the INI file and a value record that a dialog can
 * edit. Load fills the record from the file, the main window's look and the alert records of the
 * sound manager; Save writes it back and updates those alert records. Tables of checks drive both
 * directions, so a switch and its value are matched by position alone. Load also writes to the
 * file in two places, so it is not a pure read.
 */
#include "uEntrustConfig.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/Sound.h"
#include "platform/IniFile.h"
#include "uSoundManager.h"

#include <QDir>

namespace {

const QString kParam = QStringLiteral("Param");
const QString kEntrustOrder = QStringLiteral("EntrustOrder");
const QString kQuotation = QStringLiteral("Quotation");

// The General vector of the values runs parallel to this table: reordering or inserting rows
// shifts what each position means. Load relies on the first two rows being the quick-contract and
// quick-product switches. The Boolean in each row is the value assumed when the key is absent.
constexpr TConfigCheck kGeneral[] = {
    {"chkQiuckCode", "使用快捷合约", "UseQuickCode", false},
    {"chkQiuckCodeType", "使用快捷品种", "UseQuickMode", false},
    {"chkDoubleClickWithdrw", "双击委托撤单提示", "DlClickWithDrawShowMessageBox", true},
    {"chkNotClearlastOrderData", "下单不清空上次委托数据", "DonotClearLastEntrustData", false},
    {"chkConfirmEntrust", "下单前再次确认", "ConfirmEntrust", false, "在点击下单按钮后弹出确认对话框"},
    {"chkUpDownTab", "上下键=Tab键", "UPDOWNTAB", true},
    {"chkLeftRightTab", "左右键=Tab键", "LEFTRIGHTTAB", false},
    {"chkAutoLock", "系统在            分钟内无操作自动锁屏", "UseAutoLock", false},
    {"chkDropOpenNeedConfirm", "反向开仓指令发送前需要确认", "DopOpenNeedConfirm", true},
    {"chkShMOrderToHLPrice", "上海市价输0以合约涨跌停价格申报", "ShfeMOrderToHLPrice", false},
    {"chkQuickDropOpenNeedConfirm", "市价反手指令发送需要确认", "QuickDropOpenNeedConfirm", true},
    {"chkOpenDropTodayAndHis", "启用 [平今+平仓] 功能", "OpenDropTodayAndHis", false},
    {"chkAutoShowQuery", "下单自动跳转到委托挂单页面", "AutoJumpToQuery", false},
    {"chkMiniToTray", "最小化为托盘图标", "MiniToTray", false},
    {"chkQuickDropNeedConfirm", "快捷平仓需要确认", "QuickDropNeedConfirm", true},
    {"chkShowErrorMsg", "弹窗提示错误信息  ", "ShowErrorMsg", false},
    {"chkUsePreEntrust", "启用预埋委托", "UsePreEntrust", false},
    {"chkSHFirstCloseToday", "上海持仓优先平今仓", "SHFirstCloseToday", true},
    {"chkAutoFillClosing", "开仓成交后自动填写平仓单", "AutoFillClosing", false},
    {"chkMarketOrder", "打开市价下单按钮", "MarketOrder", false},
    {"chkSimpleEntrustPanel", "简化委托面板", "SimpleEntrustPanel", false},
};

// Parallel to the Other vector in the same way.
constexpr TConfigCheck kOther[] = {
    {"chkShowNameOnTask", "标题、任务栏显示姓名", "ShowNameOnTask", true},
    {"chkWithOnlyPrice", "撤单改价手数不可修改", "WithdrawOnlyPrice", false},
    {"chkFastClose", "双击持仓快速平仓（有挂单先撤单）", "DbFastClose", false},
};

// These four arrays share one index, as do OpenTimes and CloseTimes in the values. Index 3, for
// example, pairs ZJOT with 09:15 and ZJCT with 15:15.
constexpr std::array<const char*, 4> kOpenKeys{"ZZOT", "DLOT", "SHOT", "ZJOT"};
constexpr std::array<const char*, 4> kCloseKeys{"ZZCT", "DLCT", "SHCT", "ZJCT"};
constexpr std::array<const char*, 4> kOpenDefaults{"09:00", "09:00", "09:00", "09:15"};
constexpr std::array<const char*, 4> kCloseDefaults{"15:30", "15:30", "15:30", "15:15"};

// The stored field names and their English forms.
constexpr std::array<const char*, 5> kFieldNames{"合约", "买卖", "开平", "价格", "数量"};
// Must keep the order of kFieldNames, since storedFieldName translates by position.
constexpr std::array<const char*, 5> kEnglishFieldNames{"Contract", "B/S", "O/C", "Price", "Quantity"};

// A Boolean as the preferences keep it ("1"/"0"), read true for any non-zero number, as
// the main window reads it.
bool readFlag(const IniFile& ini, const QString& section, const char* key, bool defaultValue) {
    // A stored 2 therefore reads as true and is written back as 1 by the next save.
    return ini.readInteger(section, QLatin1String(key), defaultValue ? 1 : 0) != 0;
}

// The result tells whether the write succeeded; Save gathers it into its own answer.
bool writeFlag(IniFile& ini, const QString& section, const char* key, bool value) {
    return ini.writeString(section, QLatin1String(key), value ? QStringLiteral("1") : QStringLiteral("0"));
}

// A number field's text as stored: the fallback when it holds no number.
long long numberOr(const QString& text, long long fallback) {
    bool ok = false;
    // The whole trimmed text must be a number: " 7 " gives 7, while "7s" and an empty field give
    // the fallback.
    const long long value = text.trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

// Undoes, for the English interface, the translation Load applies to the field names, so the file
// holds the same names in either language. "B/S" is stored as "买卖"; a name not in the table is
// stored as shown.
QString storedFieldName(const QString& shown) {
    if (LType() != kEnglishLType)
        return shown;
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        if (shown.trimmed() == QLatin1String(kEnglishFieldNames[i]))
            return QString::fromUtf8(kFieldNames[i]);
    }
    return shown;
}

} // namespace

std::span<const TConfigCheck> GeneralChecks() {
    return kGeneral;
}

std::span<const TConfigCheck> OtherChecks() {
    return kOther;
}

// These two switches stand outside the tables and have members of their own in the values, so Load
// and Save handle them one by one.
const TConfigCheck kUseSoundCheck{"chkUseSound", "下单反馈启用声音提示", "UseSoundHint", false};
const TConfigCheck kUseQuoSoundCheck{"ckbUseQuoSound", "启用声音", "UseQuoSound", false, "", "Quotation"};

QStringList DefaultEntrustFieldOrder() {
    QStringList names;
    for (const char* name : kFieldNames)
        names << QString::fromUtf8(name);
    return names;
}

bool IsValidHourMinute(const QString& text) {
    // The fixed length demands two-digit hours: "09:30" passes, "9:30" fails here and "24:00"
    // fails the range test below.
    if (text.size() != 5)
        return false;
    const QStringList parts = text.split(u':');
    if (parts.size() != 2)
        return false;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts[0].toInt(&hourOk);
    const int minute = parts[1].toInt(&minuteOk);
    return hourOk && minuteOk && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

// Gives the trimmed time, or an empty string when the text is no valid time, so an invalid entry
// is emptied rather than corrected.
QString NormalisedTimeField(const QString& text) {
    const QString trimmed = text.trimmed();
    return IsValidHourMinute(trimmed) ? trimmed : QString();
}

TEntrustConfigFile::TEntrustConfigFile(QString iniPath, QString programFolder)
    : iniPath_(std::move(iniPath)), programFolder_(std::move(programFolder)) {}

// Without a sound manager the link-alert members keep the values a new record starts with. The
// method is const although it writes to the file, because the object itself holds only paths.
TEntrustConfigValues TEntrustConfigFile::Load(const TMainWindowLook& look, const TSoundManager* sounds) const {
    IniFile ini(iniPath_);
    TEntrustConfigValues v;
    // Appends in table order, which is what makes the positions in General meaningful.
    for (const TConfigCheck& c : kGeneral)
        v.General.push_back(readFlag(ini, QLatin1String(c.section), c.key, c.readDefault));
    // One key cannot mean a contract and a product at once.
    if (v.General[0] && v.General[1]) {
        // The contract switch wins, and the file is corrected at once, so the clash does not wait
        // for a save.
        v.General[1] = false;
        writeFlag(ini, kParam, "UseQuickMode", false);
    }
    for (const TConfigCheck& c : kOther)
        v.Other.push_back(readFlag(ini, QLatin1String(c.section), c.key, c.readDefault));

    v.AutoLockTime = ini.readString(kParam, QStringLiteral("AutoLockTime"), QStringLiteral("5"));
    // Zero minutes is shown as 1, the same lower bound that Save applies.
    if (v.AutoLockTime == QLatin1String("0"))
        v.AutoLockTime = QStringLiteral("1");
    v.DropOpenType = int(ini.readInteger(kParam, QStringLiteral("DropOpenType"), 0));
    v.WithDrawAllType = int(ini.readInteger(kParam, QStringLiteral("WithDrawAllType"), 0));

    const QString order = ini.readString(kEntrustOrder, QStringLiteral("Order"));
    // Save puts a separator after every name, so the empty piece at the end has to be skipped. An
    // empty or absent order falls back to the default five names.
    const QStringList stored = order.isEmpty() ? DefaultEntrustFieldOrder() : order.split(u'|', Qt::SkipEmptyParts);
    for (const QString& name : stored)
        v.FieldOrder << TranslateText(name, kTransDict);
    // Anything other than 0 counts as style 1, here and in Save.
    v.EntrustStyle = ini.readInteger(kEntrustOrder, QStringLiteral("Style"), 1) == 0 ? 0 : 1;

    v.UseSoundHint = readFlag(ini, kParam, kUseSoundCheck.key, kUseSoundCheck.readDefault);
    // The sound keys are indexed from 0, but the time keys are numbered from 1: index 0 reads
    // EntrustOKTime1 and index 3 reads EntrustOKTime4.
    for (std::size_t i = 0; i < 4; ++i) {
        v.SoundFiles[i] = ini.readString(kParam, QLatin1String(kSoundKeys[i]),
                                         QDir(programFolder_).filePath(DefaultSoundFile(int(i))));
        // Passing through an integer gives the edit field a plain number even when the stored text
        // is not one.
        v.SoundTimes[i] = QString::number(ini.readInteger(kParam, QStringLiteral("EntrustOKTime%1").arg(i + 1), 0));
    }
    if (sounds) {
        const TAlertRecord& trade = sounds->Record(TAlertKind::TradeLink);
        const TAlertRecord& push = sounds->Record(TAlertKind::PushLink);
        // Only the trade record supplies the switch, since Save sets both records alike.
        v.DisconnectSound = trade.Enabled;
        v.TradeSound = trade.Path;
        v.TradeInterval = QString::number(trade.Interval);
        v.PushSound = push.Path;
        v.PushInterval = QString::number(push.Interval);
    }

    v.UseQuoSound = readFlag(ini, kQuotation, kUseQuoSoundCheck.key, kUseQuoSoundCheck.readDefault);
    v.OpenSound = ini.readString(kQuotation, QStringLiteral("OpenSound"));
    v.CloseSound = ini.readString(kQuotation, QStringLiteral("CloseSound"));
    for (std::size_t i = 0; i < 4; ++i) {
        // The defaults differ by index, so a missing key at index 3 opens at 09:15 and the others
        // at 09:00.
        v.OpenTimes[i] = ini.readString(kQuotation, QLatin1String(kOpenKeys[i]), QLatin1String(kOpenDefaults[i]));
        v.CloseTimes[i] = ini.readString(kQuotation, QLatin1String(kCloseKeys[i]), QLatin1String(kCloseDefaults[i]));
    }

    // Colours and the fund setting come from the running main window, not from the file.
    v.ProfitColour = look.ProfitColour;
    v.LoseColour = look.LoseColour;
    v.FundHold = look.FundHold;
    // The main window's depth-panel switch is saved here, while loading, OK or not.
    writeFlag(ini, kParam, "ShowLevelPrice", look.ShowLevelPrice);
    return v;
}

// Writes everything even after a failure and returns false if any step failed. Each write stands
// to the left of "&& ok" for that reason: with the operands swapped, the first failure would skip
// all later writes.
bool TEntrustConfigFile::Save(const TEntrustConfigValues& v, TSoundManager* sounds) const {
    IniFile ini(iniPath_);
    bool ok = true;
    // The second bound guards against a shorter vector; the keys beyond its end keep their stored
    // values.
    for (std::size_t i = 0; i < std::size(kGeneral) && i < v.General.size(); ++i)
        ok = writeFlag(ini, QLatin1String(kGeneral[i].section), kGeneral[i].key, v.General[i]) && ok;
    for (std::size_t i = 0; i < std::size(kOther) && i < v.Other.size(); ++i)
        ok = writeFlag(ini, QLatin1String(kOther[i].section), kOther[i].key, v.Other[i]) && ok;
    const long long minutes = numberOr(v.AutoLockTime, 1);
    // Text without a number and values below 1 are both stored as 1, so "abc" and "-3" give 1
    // while "15" stays 15.
    ok = ini.writeInteger(kParam, QStringLiteral("AutoLockTime"), minutes <= 0 ? 1 : minutes) && ok;
    ok = ini.writeInteger(kParam, QStringLiteral("DropOpenType"), v.DropOpenType) && ok;
    ok = ini.writeInteger(kParam, QStringLiteral("WithDrawAllType"), v.WithDrawAllType) && ok;

    QString order;
    for (const QString& name : v.FieldOrder)
        order += storedFieldName(name) + u'|';
    ok = ini.writeString(kEntrustOrder, QStringLiteral("Order"), order) && ok;
    ok = ini.writeInteger(kEntrustOrder, QStringLiteral("Style"), v.EntrustStyle == 0 ? 0 : 1) && ok;

    ok = writeFlag(ini, kParam, kUseSoundCheck.key, v.UseSoundHint) && ok;
    for (std::size_t i = 0; i < 4; ++i) {
        ok = ini.writeString(kParam, QLatin1String(kSoundKeys[i]), v.SoundFiles[i]) && ok;
        // A field holding no number is stored as 0, the value Load assumes for a missing key.
        ok = ini.writeInteger(kParam, QStringLiteral("EntrustOKTime%1").arg(i + 1), numberOr(v.SoundTimes[i], 0)) && ok;
    }

    ok = writeFlag(ini, kQuotation, kUseQuoSoundCheck.key, v.UseQuoSound) && ok;
    ok = ini.writeString(kQuotation, QStringLiteral("OpenSound"), v.OpenSound) && ok;
    ok = ini.writeString(kQuotation, QStringLiteral("CloseSound"), v.CloseSound) && ok;
    for (std::size_t i = 0; i < 4; ++i) {
        // As shown: a field that was left holding no time has been emptied already.
        ok = ini.writeString(kQuotation, QLatin1String(kOpenKeys[i]), v.OpenTimes[i]) && ok;
        ok = ini.writeString(kQuotation, QLatin1String(kCloseKeys[i]), v.CloseTimes[i]) && ok;
    }

    const QString holdColours = QStringLiteral("HoldProfitLose");
    // The colours are stored as integers in a section of their own.
    ok = ini.writeInteger(holdColours, QStringLiteral("Profit"), v.ProfitColour) && ok;
    ok = ini.writeInteger(holdColours, QStringLiteral("Lose"), v.LoseColour) && ok;
    ok = ini.writeInteger(kParam, QStringLiteral("FundHold"), v.FundHold) && ok;

    if (sounds) {
        const auto interval = [](const QString& text) {
            const long long seconds = numberOr(text, 0);
            // The clamp must come before the cast: a negative number converted to unsigned would
            // become a huge interval. "-5" gives 0, and a value above the maximum gives the
            // maximum.
            return std::uint32_t(std::clamp<long long>(seconds, 0, TSoundManager::kMaxIntervalSeconds));
        };
        // These are references into the sound manager, so the assignments below change its live
        // records at once, whether or not the file writes succeed.
        TAlertRecord& trade = sounds->Record(TAlertKind::TradeLink);
        TAlertRecord& push = sounds->Record(TAlertKind::PushLink);
        // One switch governs the alerts of both links.
        trade.Enabled = push.Enabled = v.DisconnectSound;
        // Longer paths are cut to the length limit of the sound manager.
        trade.Path = v.TradeSound.left(TSoundManager::kMaxPathLength);
        trade.Interval = interval(v.TradeInterval);
        push.Path = v.PushSound.left(TSoundManager::kMaxPathLength);
        push.Interval = interval(v.PushInterval);
        // Called only after both records are filled, so that the saved sounds include the new
        // values.
        ok = sounds->SaveSounds() && ok;
    }
    return ok;
}
