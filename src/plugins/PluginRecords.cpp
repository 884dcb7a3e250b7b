/*
 * Turns the client's Qt-typed records into flat byte records that a plug-in reads in place, and
 * converts single texts in both directions. The operator record is zeroed, its numbers are copied,
 * and its texts follow as NUL-terminated GBK bytes in a pool behind the fixed part, each reached
 * through an offset stored in the record. BuildPluginOperator and BuildDLLInitParam share
 * appendOperator for this, so both give the same operator layout. Functions that take a raw
 * plug-in pointer test it for null first.
 */
#include "PluginRecords.h"

#include "platform/Gbk.h"

#include <charconv>
#include <cstring>
#include <iterator>

namespace {

// Where each of the 56 text members of TPluginOperator lies, in the order of
// kOperatorTextMembers, so one walk maps the client's texts onto the record.
#define QM_TEXT(member) offsetof(TPluginOperator, member)
// Entry i here and entry i of kOperatorTextMembers must name the same text, since appendOperator
// walks both lists with one index.
constexpr std::size_t kOperatorTextOffsets[] = {
    QM_TEXT(BranchNo),       QM_TEXT(FundAccount),    QM_TEXT(ClientName),        QM_TEXT(Reserved13),
    QM_TEXT(CAPassword),     QM_TEXT(ClientIP),       QM_TEXT(MacAddress),        QM_TEXT(TradeServerIP),
    QM_TEXT(Reserved35),     QM_TEXT(Reserved39),     QM_TEXT(InfoServerIP),      QM_TEXT(Reserved49),
    QM_TEXT(Reserved53),     QM_TEXT(TradeSafeLevel), QM_TEXT(TradeCommPwd),      QM_TEXT(TradeCertFile),
    QM_TEXT(TradeCertPwd),   QM_TEXT(InfoSafeLevel),  QM_TEXT(InfoCommPwd),       QM_TEXT(InfoCertFile),
    QM_TEXT(InfoCertPwd),    QM_TEXT(PushLoginName),  QM_TEXT(Caption),           QM_TEXT(NoticeText),
    QM_TEXT(IdentityInfo),   QM_TEXT(MoveHint),       QM_TEXT(Reserved112),       QM_TEXT(Reserved116),
    QM_TEXT(Reserved120),    QM_TEXT(Reserved124),    QM_TEXT(Reserved129),       QM_TEXT(FetchBalance),
    QM_TEXT(LowerLimitOut),  QM_TEXT(Reserved180),    QM_TEXT(Reserved184),       QM_TEXT(CfmmcCompanyId),
    QM_TEXT(CfmmcKeyId),     QM_TEXT(CfmmcToken),     QM_TEXT(Reserved200),       QM_TEXT(Reserved204),
    QM_TEXT(Reserved208),    QM_TEXT(Reserved212),    QM_TEXT(TabConfirmFlag),    QM_TEXT(LastDate),
    QM_TEXT(InitDate),       QM_TEXT(LastLoginIP),    QM_TEXT(Reserved238),       QM_TEXT(Reserved242),
    QM_TEXT(LastLoginDate),  QM_TEXT(LastLoginTime),  QM_TEXT(ServerVersionInfo), QM_TEXT(UpdateMode),
    QM_TEXT(ComponentVersions), QM_TEXT(RiskTextS),   QM_TEXT(RiskTextT),         QM_TEXT(RiskInfo),
};
#undef QM_TEXT
// Only the counts are compared: two swapped entries would still compile and put each text under
// the other's member.
static_assert(std::size(kOperatorTextOffsets) == std::size(kOperatorTextMembers));

std::uint8_t b(bool v) { return v ? 1 : 0; }

// The fixed part of the operator record without its texts.
TPluginOperator operatorNumbers(const TROperator& op) {
    TPluginOperator r;
    // Zeroing clears the text offsets too, so a text that appendOperator skips keeps offset 0,
    // which no stored text can have because the fixed part comes first.
    std::memset(&r, 0, sizeof r);
    r.UseCA = b(op.UseCA);
    // Members copied without b are numbers; b would flatten a value such as 2 to 1.
    r.TradeServerPort = op.TradeServerPort;
    r.InfoServerPort = op.InfoServerPort;
    r.Reserved89 = b(op.Reserved89);
    r.Reserved94 = b(op.Reserved94);
    r.CfmmcAutoLogin = b(op.CfmmcAutoLogin);
    r.Reserved128 = b(op.Reserved128);
    r.DopOpenNeedConfirm = b(op.DopOpenNeedConfirm);
    r.QuickDropOpenNeedConfirm = b(op.QuickDropOpenNeedConfirm);
    r.WithDrawAllType = op.WithDrawAllType;
    r.Reserved136 = op.Reserved136;
    r.OpenDropTodayAndHis = b(op.OpenDropTodayAndHis);
    r.AutoJumpToQuery = b(op.AutoJumpToQuery);
    r.DropOpenType = op.DropOpenType;
    r.MiniToTray = b(op.MiniToTray);
    r.ShowNameOnTask = b(op.ShowNameOnTask);
    r.UsePreEntrust = b(op.UsePreEntrust);
    r.QuickDropNeedConfirm = b(op.QuickDropNeedConfirm);
    r.ShowErrorMsg = b(op.ShowErrorMsg);
    r.UseQuickCode = b(op.UseQuickCode);
    r.UseQuickMode = b(op.UseQuickMode);
    r.DonotClearLastEntrustData = b(op.DonotClearLastEntrustData);
    r.DlClickWithDrawShowMessageBox = b(op.DlClickWithDrawShowMessageBox);
    r.UsePriceLink = b(op.UsePriceLink);
    r.ConfirmEntrust = b(op.ConfirmEntrust);
    r.EntrustRowStyle = b(op.EntrustRowStyle);
    r.UseSoundHint = b(op.UseSoundHint);
    r.SoundTimes = op.SoundTimes;
    r.UPDOWNTAB = b(op.UPDOWNTAB);
    r.LEFTRIGHTTAB = b(op.LEFTRIGHTTAB);
    r.UseAutoLock = b(op.UseAutoLock);
    r.AutoLockTime = op.AutoLockTime;
    r.Reserved178 = b(op.Reserved178);
    r.ShfeMOrderToHLPrice = b(op.ShfeMOrderToHLPrice);
    r.RightQuote = b(op.RightQuote);
    r.RightBankTransfer = b(op.RightBankTransfer);
    r.MonthBillQueryType = op.MonthBillQueryType;
    r.ShowPreService = b(op.ShowPreService);
    r.ShowQueryHisData = b(op.ShowQueryHisData);
    r.RightAgentTrade = b(op.RightAgentTrade);
    r.RightCommEntrust = b(op.RightCommEntrust);
    r.ShowDropOpen = b(op.ShowDropOpen);
    r.UseUnifiedAuth = b(op.UseUnifiedAuth);
    r.RiskRatioInverted = b(op.RiskRatioInverted);
    r.OnTop = b(op.OnTop);
    r.SHFirstCloseToday = b(op.SHFirstCloseToday);
    r.AutoFillClosing = b(op.AutoFillClosing);
    r.MarketOrder = b(op.MarketOrder);
    r.BillConfirmWaived = b(op.BillConfirmWaived);
    r.SimpleEntrustPanel = b(op.SimpleEntrustPanel);
    r.FundHold = op.FundHold;
    r.RightUnifiedAuth = b(op.RightUnifiedAuth);
    r.RightBatchOrder = b(op.RightBatchOrder);
    r.RightCondition = b(op.RightCondition);
    r.RightConditionServer = b(op.RightConditionServer);
    r.ShowSetProxy = b(op.ShowSetProxy);
    r.WithdrawOnlyPrice = b(op.WithdrawOnlyPrice);
    r.DbFastClose = b(op.DbFastClose);
    return r;
}

// Appends the operator record at the end of out: the fixed part, then its texts, each
// offset counted from the record's own start.
void appendOperator(QByteArray& out, const TROperator& op) {
    // The buffer may already hold the front of a start record, so positions are taken relative to
    // this point and the same texts get the same offsets in both kinds of record.
    const qsizetype start = out.size();
    const TPluginOperator fixed = operatorNumbers(op);
    out.append(reinterpret_cast<const char*>(&fixed), sizeof fixed);
    for (std::size_t i = 0; i < std::size(kOperatorTextMembers); ++i) {
        const QByteArray text = gbk::encode(op.*kOperatorTextMembers[i]);
        // An embedded NUL would cut the text short in the plug-in; keep what comes before it.
        const QByteArray clean = text.left(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
        if (clean.isEmpty())
            continue;
        // With a fixed part of 302 bytes, a first text "12" gets offset 302 and takes three bytes
        // with its NUL, so the next text gets 305.
        const auto offset = static_cast<std::uint32_t>(out.size() - start);
        // The data pointer is fetched afresh for each text because the appends can move the
        // buffer, and memcpy writes the offset without needing it to be aligned.
        std::memcpy(out.data() + start + kOperatorTextOffsets[i], &offset, sizeof offset);
        out.append(clean);
        out.append('\0');
    }
}

} // namespace

QByteArray BuildPluginOperator(const TROperator& op) {
    QByteArray out;
    appendOperator(out, op);
    return out;
}

std::int32_t DateAsInteger(const QString& yyyymmdd) {
    const QByteArray text = yyyymmdd.trimmed().toLatin1();
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    // The whole text must read as one number: "20240131" gives 20240131, while "2024-01-31" stops
    // at the first hyphen and gives 0, as does a value too large for 32 bits. The calendar is not
    // checked, so "99" gives 99.
    if (ec != std::errc() || end != text.constData() + text.size() || text.isEmpty())
        return 0;
    return value;
}

QByteArray BuildDLLInitParam(const TDLLInitSource& s) {
    TDLLInitParam head;
    std::memset(&head, 0, sizeof head);
    gbk::toField(head.BranchNo, sizeof head.BranchNo, s.BranchNo);
    head.MonthBillQueryType = s.MonthBillQueryType;
    gbk::toField(head.CheckField, sizeof head.CheckField, s.CheckField);
    for (int i = 0; i < 4; ++i)
        head.CommFiled[i] = b(s.CommFiled[i]);
    head.LastDate = DateAsInteger(s.LastDate);
    head.ShowLevelPrice = b(s.ShowLevelPrice);
    head.InitDate = DateAsInteger(s.InitDate);
    // Only the addresses are stored, so the three lists must stay alive for as long as a reader
    // uses the record.
    head.TradeCodeList = s.TradeCodeList;
    head.AuthProductList = s.AuthProductList;
    head.ContractList = s.ContractList;
    // The head is cut off before its Operator member and appendOperator puts the filled one in
    // that place; its text offsets thus count from Operator, not from the start of the whole
    // record.
    QByteArray out(reinterpret_cast<const char*>(&head), offsetof(TDLLInitParam, Operator));
    appendOperator(out, s.Operator);
    return out;
}

void FillPluginQuote(TPluginQuote& q, const TPluginQuoteValues& v) {
    gbk::toField(q.Code, sizeof q.Code, v.Code);
    gbk::toField(q.CurrentPrice, sizeof q.CurrentPrice, v.CurrentPrice);
    gbk::toField(q.BuyPrice, sizeof q.BuyPrice, v.BuyPrice);
    gbk::toField(q.SellPrice, sizeof q.SellPrice, v.SellPrice);
    gbk::toField(q.DownLimitPrice, sizeof q.DownLimitPrice, v.DownLimitPrice);
    gbk::toField(q.UpLimitPrice, sizeof q.UpLimitPrice, v.UpLimitPrice);
}

QString ReadPluginText(const void* data, std::int32_t size) {
    if (!data)
        return {};
    const char* text = static_cast<const char*>(data);
    // With size 4, the bytes "ab", NUL, "x" give "ab", and a field filled to its last byte without
    // a NUL gives all 4 bytes. With size 0 the search has no bound, so the caller must be sure of
    // the NUL.
    const std::size_t length = size > 0 ? strnlen(text, std::size_t(size)) : std::strlen(text);
    return gbk::decode(QByteArrayView(text, qsizetype(length)));
}

bool WritePluginText(char* buffer, std::int32_t capacity, const QString& text) {
    if (!buffer || capacity <= 0)
        return false;
    // One byte is held back for the NUL: with capacity 4, two double-byte characters would need 4
    // bytes, so only the first fits and the NUL lands at index 2. Capacity 1 leaves an empty text
    // and still returns true.
    const QByteArray bytes = gbk::encodeCut(text, capacity - 1);
    std::memcpy(buffer, bytes.constData(), std::size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    return true;
}

QStringList PluginCodeList(const QString& text) {
    QStringList codes;
    for (const QString& item : text.split(QLatin1Char(','))) {
        // The list "a, b,,c" gives a and b. An item of blanks ends it as well, and a leading comma
        // gives an empty list.
        if (item.trimmed().isEmpty())
            break;
        codes << item.trimmed();
    }
    return codes;
}

QByteArray ReadAuthId(const void* data, std::int32_t len) {
    if (!data || len <= 0)
        return {};
    // The id is copied as raw bytes, so NULs inside it survive and the result does not depend on
    // the plug-in's memory; bytes beyond the limit are dropped.
    return QByteArray(static_cast<const char*>(data), qMin<std::int32_t>(len, module::kAuthIdBytes));
}

QString ConditionPriceRowText(const QString& priceRowText) {
    // The replacement edits in place, so it works on a copy: "3500,-" becomes "3500,0" and the
    // caller's text stays as it was.
    QString text = priceRowText;
    return text.replace(QLatin1Char('-'), QLatin1Char('0'));
}

QString StopLossText(const TStopLossPosition& p) {
    // An empty field keeps its place, so the join always puts in seven separators and a reader can
    // count positions; TotalAvailable is not sent.
    return QStringList{p.ContractCode, p.EntrustBs,  p.TodayOpenAmount, p.EarlierOpenAmount,
                       p.AveragePrice, p.HedgeType,  p.ExchangeType,    p.TradeCode}
        .join(QLatin1Char(';'));
}
