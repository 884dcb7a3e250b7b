/*
 * Translates between the codes of trading records and their Chinese display names, and pads text
 * with random digits. Most code-to-name methods have a fallback for unknown codes: a fixed word,
 * the code itself or an empty text. The name-to-code methods also accept a name's dictionary
 * translation and return unmatched input unchanged. Padding draws on the process-wide random
 * source; the other methods keep no state beyond constant lookup tables.
 */
#include "uBusinessToolKit.h"

#include "RandomSource.h"
#include "uTranslation.h"

#include <QHash>
#include <charconv>
#include <optional>

namespace {

// The trimmed text as a whole number; nullopt when it is none.
std::optional<long long> codeNumber(const QString& code) {
    const QByteArray digits = code.trimmed().toLatin1();
    long long value = 0;
    const char* end = digits.constData() + digits.size();
    // from_chars stops at the first character that does not fit, so at must have reached the end:
    // " 01 " gives 1, while "1x" and "1.0" give none. It takes a minus sign but no plus sign.
    const auto [at, ec] = std::from_chars(digits.constData(), end, value);
    if (digits.isEmpty() || ec != std::errc() || at != end)
        return std::nullopt;
    return value;
}

bool isNameOrTranslation(const QString& trimmed, const QString& name) {
    // Accepting the translation lets a text shown in another language be turned back into its
    // code. name must have no outer blanks, since the other side is already trimmed.
    return trimmed == name || trimmed == TranslateText(name, kTransDict);
}

// Characters of a leg before its first digit.
QString productOf(const QString& leg) {
    // "CF405" gives "CF"; a leg without digits is returned whole.
    qsizetype i = 0;
    while (i < leg.size() && !leg[i].isDigit())
        ++i;
    return leg.left(i);
}

QString randomDigits(int count) {
    QString digits;
    for (int i = 0; i < count; ++i)
        digits += QChar(u'0' + random_source::below(10));
    return digits;
}

} // namespace

QString TBusinessToolKit::GetBSName(const QString& code) {
    // Blank or non-numeric text becomes -1, which no case uses, so it ends in the default.
    switch (codeNumber(code).value_or(-1)) {
    case 1:
        return QStringLiteral("买入");
    case 2:
        // The leading blank is part of the displayed name. GetBSCode trims it off before
        // comparing, and TranslatedName carries it over to the translation.
        return QStringLiteral(" 卖出");
    default:
        return QStringLiteral("未知");
    }
}

QString TBusinessToolKit::GetBSCode(const QString& text) {
    const QString t = text.trimmed();
    if (isNameOrTranslation(t, QStringLiteral("买入")))
        return QStringLiteral("1");
    if (isNameOrTranslation(t, QStringLiteral("卖出")))
        return QStringLiteral("2");
    // The untrimmed input goes back, so a text that is already a code passes through.
    return text;
}

QString TBusinessToolKit::TranslatedName(const QString& name) {
    qsizetype blanks = 0;
    while (blanks < name.size() && name[blanks] == QLatin1Char(' '))
        ++blanks;
    // The dictionary is asked for the name without blanks, then the leading ones are put back: "
    // 卖出" gives one blank and the translation of "卖出". Trailing blanks are dropped.
    return name.left(blanks) + TranslateText(name.mid(blanks).trimmed(), kTransDict);
}

QString TBusinessToolKit::GetKPName(const QString& code) {
    // The code is compared as a number, so "1" and "01" give the same name.
    switch (codeNumber(code).value_or(-1)) {
    case 1:
        return QStringLiteral("开仓");
    case 2:
        return QStringLiteral(" 平仓");
    case 4:
        return QStringLiteral(" 平今仓");
    case 6:
        return QStringLiteral("平今+平仓");
    default:
        return QStringLiteral("未知");
    }
}

QString TBusinessToolKit::GetKPCode(const QString& text) {
    const QString t = text.trimmed();
    // Names are compared whole, so "平今仓" is not taken for "平仓". Should the dictionary give two
    // names the same translation, the earlier test wins.
    if (isNameOrTranslation(t, QStringLiteral("开仓")))
        return QStringLiteral("1");
    if (isNameOrTranslation(t, QStringLiteral("平仓")))
        return QStringLiteral("2");
    if (isNameOrTranslation(t, QStringLiteral("平今仓")))
        return QStringLiteral("4");
    return text;
}

QString TBusinessToolKit::GetHedgeName(const QString& code) {
    // Unlike the buy/sell and open/close names, blank or non-numeric text counts as 0 here and
    // gives "投机"; a number other than 0 and 1 gives "未知".
    switch (codeNumber(code).value_or(0)) {
    case 0:
        return QStringLiteral("投机");
    case 1:
        return QStringLiteral("套保");
    default:
        return QStringLiteral("未知");
    }
}

QString TBusinessToolKit::GetEntrustKindName(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("普通委托");
    case 1:
        return QStringLiteral("预埋委托");
    case 4:
        return QStringLiteral("一键下单");
    default:
        // An unlisted kind is shown as its number, so the value stays visible.
        return QString::number(kind);
    }
}

QString TBusinessToolKit::ConvertExchangeCode(const QString& value, bool toName) {
    // Codes must match exactly in this direction; an unknown one is returned as it is.
    if (toName) {
        if (value == u"F1")
            return QStringLiteral("郑州");
        if (value == u"F2")
            return QStringLiteral("大连");
        if (value == u"F3")
            return QStringLiteral("上海");
        if (value == u"F4")
            return QStringLiteral("中金");
        return value;
    }
    // Names need only contain the keyword, so longer forms of an exchange's name are recognised
    // too. The tests run in order and the first hit decides.
    if (value.contains(u"郑州"))
        return QStringLiteral("F1");
    if (value.contains(u"大连"))
        return QStringLiteral("F2");
    if (value.contains(u"上海"))
        return QStringLiteral("F3");
    if (value.contains(u"中金") || value.contains(u"金融"))
        return QStringLiteral("F4");
    return value;
}

// For a kind other than '1', '2', '-' and '0' result is left untouched, so the caller must give it
// a value beforehand.
void TBusinessToolKit::GetArbitrageKind(QChar kind, const QString& combinedCode, QString& result) {
    if (kind == u'1') {
        result = QStringLiteral("跨期");
    } else if (kind == u'2') {
        result = QStringLiteral("跨品种");
    } else if (kind == u'-' || kind == u'0') {
        // The kind is worked out from the legs: "SP CF405&CF409" splits into "SP CF405" and
        // "CF409", the prefix goes, and both products are "CF", which gives "跨期". Without "&" the
        // second leg is empty, so a first leg that starts with letters gives "跨品种".
        const qsizetype amp = combinedCode.indexOf(u'&');
        QString leg1 = amp < 0 ? combinedCode : combinedCode.left(amp);
        const QString leg2 = amp < 0 ? QString() : combinedCode.mid(amp + 1);
        const qsizetype blank = leg1.indexOf(u' ');
        if (blank >= 0)
            leg1 = leg1.mid(blank + 1); // drops a spread-type prefix such as "SP "
        result = productOf(leg1) == productOf(leg2) ? QStringLiteral("跨期") : QStringLiteral("跨品种");
    }
}

// The same character means different things in the two sets: '4' is "部成待撤" for version "2006" and
// "已撤" for any other version text, an empty one included.
QString TBusinessToolKit::GetEntrustStatusName(QChar status, const QString& version) {
    static const QHash<QChar, QString> kCurrent = {
        {u'0', QStringLiteral("未报")},     {u'1', QStringLiteral("待报")},
        {u'2', QStringLiteral("已报")},     {u'3', QStringLiteral("已报待撤")},
        {u'4', QStringLiteral("部成待撤")}, {u'5', QStringLiteral("部撤")},
        {u'6', QStringLiteral("已撤")},     {u'7', QStringLiteral("部成")},
        {u'8', QStringLiteral("已成")},     {u'9', QStringLiteral("废单")},
        {u'C', QStringLiteral("正报")},     {u'D', QStringLiteral("撤废")},
        {u'G', QStringLiteral("单腿成交")}, {u'W', QStringLiteral("待确认")},
    };
    static const QHash<QChar, QString> kOlder = {
        {u'1', QStringLiteral("待撤")}, {u'2', QStringLiteral("正撤")}, {u'3', QStringLiteral("部撤")},
        {u'4', QStringLiteral("已撤")}, {u'5', QStringLiteral("未报")}, {u'6', QStringLiteral("待报")},
        {u'7', QStringLiteral("正报")}, {u'8', QStringLiteral("待查")}, {u'9', QStringLiteral("已查")},
        {u'A', QStringLiteral("已报")}, {u'B', QStringLiteral("部成")}, {u'C', QStringLiteral("已成")},
        {u'D', QStringLiteral("查错")}, {u'E', QStringLiteral("撤废")}, {u'F', QStringLiteral("废单")},
        {u'G', QStringLiteral("转帐")},
    };
    const QHash<QChar, QString>& set = version == u"2006" ? kCurrent : kOlder;
    // A status missing from the chosen set gives an empty text.
    return set.value(status);
}

QString TBusinessToolKit::GetFunctionName(int functionNo) {
    // Built once, on the first call. Some functions are listed under two numbers with one name,
    // such as 1004 and 622104, so a name does not identify a number.
    static const QHash<int, QString> kNames = {
        {200, QStringLiteral("客户校验")},
        {201, QStringLiteral("修改密码")},
        {201888, QStringLiteral("客户修改资金密码")},
        {404, QStringLiteral("查流水")},
        {417, QStringLiteral("查历史流水")},
        {452, QStringLiteral("取转帐帐户信息")},
        {1000, QStringLiteral("取系统信息")},
        {1002, QStringLiteral("检查合约代码")},
        {622102, QStringLiteral("检查合约代码")},
        {1003, QStringLiteral("检查委托价格")},
        {622103, QStringLiteral("检查委托价格")},
        {1004, QStringLiteral("委托确认")},
        {622104, QStringLiteral("委托确认")},
        {1005, QStringLiteral("委托撤单")},
        {1008, QStringLiteral("帐单确认")},
        {1011, QStringLiteral("转帐请求")},
        {1012, QStringLiteral("查询转帐请求")},
        {1013, QStringLiteral("查询银行余额")},
        {1016, QStringLiteral("查询系统消息")},
        {1051, QStringLiteral("预约登记")},
        {1052, QStringLiteral("预约取款")},
        {1053, QStringLiteral("预约作废")},
        {1056, QStringLiteral("校验资金密码")},
        {1057, QStringLiteral("设置预留信息")},
        {622106, QStringLiteral("设置预留信息")},
        {1500, QStringLiteral("查询交易帐号信息")},
        {1503, QStringLiteral("查持仓")},
        {1504, QStringLiteral("查委托")},
        {622201, QStringLiteral("查委托")},
        {1505, QStringLiteral("查历史委托")},
        {1506, QStringLiteral("查成交")},
        {622202, QStringLiteral("查成交")},
        {1507, QStringLiteral("查历史成交")},
        {1508, QStringLiteral("查资金")},
        {1510, QStringLiteral("取合约保证金设置")},
        {1521, QStringLiteral("查询帐单")},
        {1525, QStringLiteral("查询预约服务")},
        {1527, QStringLiteral("查询期货银行帐户")},
        {1528, QStringLiteral("取交易所时间")},
        {1532, QStringLiteral("取监控中心密钥")},
        {1533, QStringLiteral("查询组合合约代码")},
        {1534, QStringLiteral("查询转帐保底资金")},
        {1535, QStringLiteral("查询预留身份验证信息")},
        {622203, QStringLiteral("查询预留身份验证信息")},
    };
    const auto it = kNames.constFind(functionNo);
    // An unlisted number stays readable in the result: 999 gives "未定义[999]".
    return it != kNames.cend() ? *it : QStringLiteral("未定义[%1]").arg(functionNo);
}

int TBusinessToolKit::GetGridIndex(const QString& gridName) {
    static const QHash<QString, int> kIndex = {
        {QStringLiteral("AdvGridPrice_Select"), 0}, {QStringLiteral("AdvGridEntrust"), 1},
        {QStringLiteral("AdvGridQueryEntrust"), 2}, {QStringLiteral("AdvGridQueryBusin"), 3},
        {QStringLiteral("AdvGridQueryHold"), 4},    {QStringLiteral("AdvGridQueryCurrent"), 5},
        {QStringLiteral("AdvGridBankReq"), 6},      {QStringLiteral("AdvGridPreEntrust"), 7},
        {QStringLiteral("AdvGridPrice_ZZ"), 8},     {QStringLiteral("AdvGridPrice_DL"), 9},
        {QStringLiteral("AdvGridPrice_SH"), 10},    {QStringLiteral("AdvGridPrice_ZJ"), 11},
        {QStringLiteral("AdvGridPrice_Arbit"), 12}, {QStringLiteral("AdvGridEntrustBusin"), 13},
        {QStringLiteral("AdvGridQueryHoldF"), 14},
    };
    // 255 stands for an unknown grid, well outside the listed 0 to 14. Names are matched exactly,
    // case included.
    return kIndex.value(gridName, 255);
}

// Builds a random digit, the group width g, then g random digits before each character of text,
// and a random tail of one to four digits. With first digit 7, g = 3, groups 425 and 815 and tail
// 96, "AB" becomes "73425A815B96". An empty text still gives the two leading digits and the tail.
QString TBusinessToolKit::PadWithRandomDigits(const QString& text) {
    // One process-wide generator: re-seeding from the clock per call repeats the digits of
    // calls made within one clock tick.
    const int d = static_cast<int>(random_source::below(10));
    int g = static_cast<int>(random_source::below(10));
    // Keeps the width from 2 to 9, so it is written as one digit and a group has at least two.
    if (g < 2)
        g = 2;
    // Becomes 10^g, at most 1000000000, which still fits in 32 bits.
    std::uint32_t bound = 1;
    for (int i = 0; i < g; ++i)
        bound *= 10;
    QString result = QString::number(d) + QString::number(g);
    for (const QChar c : text) {
        QString group = QString::number(random_source::below(bound));
        // A number below 10^g may print shorter than g, so random digits fill it up on the right:
        // with g = 3, 42 gets one more digit. The group is never longer than g, so the count is
        // not negative.
        group += randomDigits(g - static_cast<int>(group.size()));
        result += group;
        result += c;
    }
    // Not filled up to four digits, so the length of the result varies even for the same text and
    // g.
    result += QString::number(random_source::below(10000));
    return result;
}
