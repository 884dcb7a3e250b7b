#pragma once
// The records of the logged-in account that cross into plug-ins: the login record, one
// trading code per exchange, the operator record in its crossing form, and the main
// window's lists whose addresses the host hands out. Texts are GBK; a fixed-width text
// member is NUL-padded and has no terminator when full.

#include <QList>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The login record: what the login dialog typed, handed whole to the senders and to plug-ins.
struct TLoginInfo {
    // Once the window that received the login result; no window is named here any more
    // (a 32-bit handle cannot name one), so it is 0 and a plug-in ignores it.
    std::uint32_t Handle;
    char TradeServerIP[16];
    std::uint16_t TradeServerPort;
    char FundAccount[16];
    char Password[16];
    char Station[40]; // client address, ";", adapter address
    char ClientId[21];
    char SiteName[51];
};

// One trading code of one exchange (answer 1500).
struct TTradeCodeInfo {
    char ExchType[3]; // "F1" to "F4"
    char SeatNo[6];
    char FuturesAccount[13]; // the trading code
    char FuturesRights[17];
    char FuturesRestricts[17];
};

// The operator record as plug-ins receive it: the 302-byte layout of the client's operator
// record, each text member an offset into the text pool after the fixed part (0 = empty).
// Booleans are one byte, words 16 and integers 32 bits.
struct TPluginOperator {
    std::uint32_t BranchNo;
    std::uint32_t FundAccount;
    std::uint32_t ClientName;
    std::uint8_t UseCA;
    std::uint32_t Reserved13;
    std::uint32_t CAPassword;
    std::uint32_t ClientIP;
    std::uint32_t MacAddress;
    std::uint32_t TradeServerIP;
    std::uint16_t TradeServerPort;
    std::uint32_t Reserved35;
    std::uint32_t Reserved39;
    std::uint32_t InfoServerIP;
    std::uint16_t InfoServerPort;
    std::uint32_t Reserved49;
    std::uint32_t Reserved53;
    std::uint32_t TradeSafeLevel;
    std::uint32_t TradeCommPwd;
    std::uint32_t TradeCertFile;
    std::uint32_t TradeCertPwd;
    std::uint32_t InfoSafeLevel;
    std::uint32_t InfoCommPwd;
    std::uint32_t InfoCertFile;
    std::uint32_t InfoCertPwd;
    std::uint8_t Reserved89;
    std::uint32_t PushLoginName;
    std::uint8_t Reserved94;
    std::uint32_t Caption;
    std::uint32_t NoticeText;
    std::uint32_t IdentityInfo;
    std::uint32_t MoveHint;
    std::uint8_t CfmmcAutoLogin;
    std::uint32_t Reserved112;
    std::uint32_t Reserved116;
    std::uint32_t Reserved120;
    std::uint32_t Reserved124;
    std::uint8_t Reserved128;
    std::uint32_t Reserved129;
    std::uint8_t DopOpenNeedConfirm;
    std::uint8_t QuickDropOpenNeedConfirm;
    std::uint8_t WithDrawAllType;
    std::uint32_t Reserved136;
    std::uint8_t OpenDropTodayAndHis;
    std::uint8_t AutoJumpToQuery;
    std::int32_t DropOpenType;
    std::uint8_t MiniToTray;
    std::uint8_t ShowNameOnTask;
    std::uint8_t UsePreEntrust;
    std::uint8_t QuickDropNeedConfirm;
    std::uint8_t ShowErrorMsg;
    std::uint8_t UseQuickCode;
    std::uint8_t UseQuickMode;
    std::uint8_t DonotClearLastEntrustData;
    std::uint8_t DlClickWithDrawShowMessageBox;
    std::uint8_t UsePriceLink;
    std::uint8_t ConfirmEntrust;
    std::uint32_t FetchBalance;
    std::uint32_t LowerLimitOut;
    std::uint8_t EntrustRowStyle;
    std::uint8_t UseSoundHint;
    std::int32_t SoundTimes;
    std::uint8_t UPDOWNTAB;
    std::uint8_t LEFTRIGHTTAB;
    std::uint8_t UseAutoLock;
    std::int32_t AutoLockTime;
    std::uint8_t Reserved178;
    std::uint8_t ShfeMOrderToHLPrice;
    std::uint32_t Reserved180;
    std::uint32_t Reserved184;
    std::uint32_t CfmmcCompanyId;
    std::uint32_t CfmmcKeyId;
    std::uint32_t CfmmcToken;
    std::uint32_t Reserved200;
    std::uint32_t Reserved204;
    std::uint32_t Reserved208;
    std::uint32_t Reserved212;
    std::uint8_t RightQuote;
    std::uint8_t RightBankTransfer;
    std::uint32_t TabConfirmFlag;
    std::int32_t MonthBillQueryType;
    std::uint32_t LastDate;
    std::uint32_t InitDate;
    std::uint32_t LastLoginIP;
    std::uint32_t Reserved238;
    std::uint32_t Reserved242;
    std::uint32_t LastLoginDate;
    std::uint32_t LastLoginTime;
    std::uint32_t ServerVersionInfo;
    std::uint32_t UpdateMode;
    std::uint8_t ShowPreService;
    std::uint8_t ShowQueryHisData;
    std::uint8_t RightAgentTrade;
    std::uint8_t RightCommEntrust;
    std::uint8_t ShowDropOpen;
    std::uint8_t UseUnifiedAuth;
    std::uint8_t RiskRatioInverted;
    std::uint8_t OnTop;
    std::uint32_t ComponentVersions;
    std::uint8_t SHFirstCloseToday;
    std::uint8_t AutoFillClosing;
    std::uint32_t RiskTextS;
    std::uint32_t RiskTextT;
    std::uint32_t RiskInfo;
    std::uint8_t MarketOrder;
    std::uint8_t BillConfirmWaived;
    std::uint8_t SimpleEntrustPanel;
    std::int32_t FundHold;
    std::uint8_t RightUnifiedAuth;
    std::uint8_t RightBatchOrder;
    std::uint8_t RightCondition;
    std::uint8_t RightConditionServer;
    std::uint8_t ShowSetProxy;
    std::uint8_t WithdrawOnlyPrice;
    std::uint8_t DbFastClose;
};

#pragma pack(pop)

static_assert(sizeof(TLoginInfo) == 166);
static_assert(offsetof(TLoginInfo, Handle) == 0);
static_assert(offsetof(TLoginInfo, TradeServerIP) == 4);
static_assert(offsetof(TLoginInfo, TradeServerPort) == 20);
static_assert(offsetof(TLoginInfo, FundAccount) == 22);
static_assert(offsetof(TLoginInfo, Password) == 38);
static_assert(offsetof(TLoginInfo, Station) == 54);
static_assert(offsetof(TLoginInfo, ClientId) == 94);
static_assert(offsetof(TLoginInfo, SiteName) == 115);

static_assert(sizeof(TTradeCodeInfo) == 56);
static_assert(offsetof(TTradeCodeInfo, ExchType) == 0);
static_assert(offsetof(TTradeCodeInfo, SeatNo) == 3);
static_assert(offsetof(TTradeCodeInfo, FuturesAccount) == 9);
static_assert(offsetof(TTradeCodeInfo, FuturesRights) == 22);
static_assert(offsetof(TTradeCodeInfo, FuturesRestricts) == 39);

static_assert(sizeof(TPluginOperator) == 302);
static_assert(offsetof(TPluginOperator, UseCA) == 12);
static_assert(offsetof(TPluginOperator, Reserved13) == 13);
static_assert(offsetof(TPluginOperator, CAPassword) == 17);
static_assert(offsetof(TPluginOperator, TradeServerPort) == 33);
static_assert(offsetof(TPluginOperator, Reserved35) == 35);
static_assert(offsetof(TPluginOperator, InfoServerPort) == 47);
static_assert(offsetof(TPluginOperator, Reserved49) == 49);
static_assert(offsetof(TPluginOperator, TradeCommPwd) == 61);
static_assert(offsetof(TPluginOperator, InfoCertPwd) == 85);
static_assert(offsetof(TPluginOperator, Reserved89) == 89);
static_assert(offsetof(TPluginOperator, PushLoginName) == 90);
static_assert(offsetof(TPluginOperator, Reserved94) == 94);
static_assert(offsetof(TPluginOperator, CfmmcAutoLogin) == 111);
static_assert(offsetof(TPluginOperator, Reserved112) == 112);
static_assert(offsetof(TPluginOperator, Reserved128) == 128);
static_assert(offsetof(TPluginOperator, Reserved129) == 129);
static_assert(offsetof(TPluginOperator, WithDrawAllType) == 135);
static_assert(offsetof(TPluginOperator, Reserved136) == 136);
static_assert(offsetof(TPluginOperator, DropOpenType) == 142);
static_assert(offsetof(TPluginOperator, FetchBalance) == 157);
static_assert(offsetof(TPluginOperator, SoundTimes) == 167);
static_assert(offsetof(TPluginOperator, AutoLockTime) == 174);
static_assert(offsetof(TPluginOperator, Reserved178) == 178);
static_assert(offsetof(TPluginOperator, Reserved180) == 180);
static_assert(offsetof(TPluginOperator, Reserved212) == 212);
static_assert(offsetof(TPluginOperator, RightQuote) == 216);
static_assert(offsetof(TPluginOperator, TabConfirmFlag) == 218);
static_assert(offsetof(TPluginOperator, MonthBillQueryType) == 222);
static_assert(offsetof(TPluginOperator, LastDate) == 226);
static_assert(offsetof(TPluginOperator, Reserved238) == 238);
static_assert(offsetof(TPluginOperator, UpdateMode) == 258);
static_assert(offsetof(TPluginOperator, ShowPreService) == 262);
static_assert(offsetof(TPluginOperator, ComponentVersions) == 270);
static_assert(offsetof(TPluginOperator, RiskTextS) == 276);
static_assert(offsetof(TPluginOperator, MarketOrder) == 288);
static_assert(offsetof(TPluginOperator, FundHold) == 291);
static_assert(offsetof(TPluginOperator, RightUnifiedAuth) == 295);
static_assert(offsetof(TPluginOperator, RightCondition) == 297);
static_assert(offsetof(TPluginOperator, RightConditionServer) == 298);
static_assert(offsetof(TPluginOperator, DbFastClose) == 301);

// The main window's own lists. The host hands out their addresses; they stay valid and
// current until the main window closes, and a plug-in reads them only on the GUI thread.
using TPluginTextList = QStringList;                // contract lines, code and product shortcuts
using TPluginTradeCodeList = QList<TTradeCodeInfo>; // the account's trading codes

// One line of the contract list (TPluginTextList): the fields of one contract joined by
// kSeparator, in the order below. A field never holds the separator (a delivered comma
// becomes the full-width "，"); numbers are plain decimal texts, the bail ratio a per cent
// text ("8%"), Decimals the price's number of decimals.
namespace contractline {
inline constexpr char kSeparator = ',';
inline constexpr int kExchType = 0, kContractCode = 1, kName = 2, kAmountPerHand = 3, kPriceStep = 4,
                     kHoldUnit = 5, kLimitedAmount = 6, kOpenBailRatio = 7, kDropUnit = 8, kDecimals = 9;
inline constexpr int kFieldCount = 10;
} // namespace contractline

// A text member of a record with a text pool: the NUL-terminated GBK text, "" when empty.
// recordStart is the start of the record the offset counts from.
inline const char* PluginRecordText(const void* recordStart, std::uint32_t offset) {
    return offset == 0 ? "" : static_cast<const char*>(recordStart) + offset;
}
