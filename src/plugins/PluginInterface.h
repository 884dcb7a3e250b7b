#pragma once
// The binary contract between the client and its plug-in libraries: the one header every
// plug-in compiles against. It names every export, callback, record, function number and
// callback kind that crosses, and the rules of the crossing:
//
// - Libraries are "<name>.so" files in the program's folder, loaded with dlopen. Exports are
//   extern "C" with the platform's default calling convention.
// - Host and plug-ins share one Qt build and one build of our foundation, so window handles
//   are QWidget pointers, lists are pointers to Qt containers of the main window, and the
//   codec's packer objects (foundation/BizPacket.h) may be handed over as they are.
// - A callback is a function pointer plus a context pointer; the plug-in passes the context
//   back unchanged with every call.
// - A "Flag" that carries a window handle or a fund account is intptr_t: an 18-digit account
//   does not fit 32 bits.
// - Records keep the member order and fixed widths of their 32-bit ancestors; the offsets
//   below are asserted. A member that was a 32-bit text reference is a 32-bit offset from
//   the start of its record into a text pool that follows the record (GBK, NUL-terminated,
//   0 = empty text); a member that was a 32-bit object reference is a native pointer.
// - Every buffer a plug-in gives the host to write into comes with its capacity, and the
//   host never writes past it. Results the host hands back live in host memory that stays
//   valid until that plug-in's next call of the same kind; copy what must last longer.
// - No C++ exception may cross the boundary in either direction. The host guards every
//   call into a plug-in; a plug-in must catch inside its callbacks.
// - Every call in either direction runs on the GUI thread. A plug-in calls back only from
//   within a host call or from its own GUI events.
// - A callback whose effect would unload the calling plug-in is completed after the
//   plug-in's call has returned; a library's embedded windows are destroyed by the host
//   before the library is unloaded, so a plug-in must not keep them alive elsewhere.
// - Records handed to plug-ins carry passwords (login and operator records). Neither side
//   writes them to a log.

#include "comm/OperatorRecords.h"
#include "comm/uPushRecords.h"

#include <QList>
#include <QStringList>
#include <cstddef>
#include <cstdint>

class QWidget;

// ---- shared lists ---------------------------------------------------------------------------
// The main window's own lists. The host hands out their addresses; they stay valid and
// current until the main window closes, and a plug-in reads them only on the GUI thread.
using TPluginTextList = QStringList;               // contract lines, code and product shortcuts
using TPluginTradeCodeList = QList<TTradeCodeInfo>; // the account's trading codes

#pragma pack(push, 1)

// The data block of the condition interface, built by the sender for one call and valid
// only during it. Fields a call does not name mean nothing.
struct TPluginData {
    const void* Data;    // the payload
    // Payload length in bytes; pointer size for a list address. A text the plug-in passes
    // is NUL-terminated and read up to Size bytes at most (0: up to its NUL).
    std::int32_t Size;
    std::int32_t Kind;   // push kind (function 5), sub-kind (callbacks 1-3), function number (callback 10000)
    std::int32_t FuncNo; // function number of a forwarded answer (function 15)
    std::int32_t Status; // answer status (function 15)
};

// What the host writes into the memory that pOut names after a waited request of the
// condition plug-in (callback 10000, flag 1). Data points into a host buffer that stays
// valid until the plug-in's next waited request; Size 0 (Data null) when no answer came.
struct TPluginAnswer {
    const char* Data;    // the whole received bus message
    std::int32_t Size;
    std::int32_t FuncNo;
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

// The start record of a module plug-in. The operator copy's text pool follows the record;
// its offsets count from the start of Operator.
struct TDLLInitParam {
    char BranchNo[12];
    std::int32_t MonthBillQueryType;
    char CheckField[97];
    std::uint8_t CommFiled[4];
    std::int32_t LastDate; // yyyymmdd, 0 when not numeric
    std::uint8_t ShowLevelPrice;
    std::int32_t InitDate; // the trading date, yyyymmdd, 0 when not numeric
    const TPluginTradeCodeList* TradeCodeList;
    const TPluginTextList* AuthProductList;
    const TPluginTextList* ContractList;
    TPluginOperator Operator;
};

// A module's request for the quote of one contract (module callback -2020): Code in, the
// rest filled by the host; texts NUL-padded, a full field has no terminator.
struct TPluginQuote {
    char Code[7];
    char CurrentPrice[16];
    char BuyPrice[16];
    char SellPrice[16];
    char DownLimitPrice[16];
    char UpLimitPrice[16];
};

#pragma pack(pop)

static_assert(sizeof(TPluginData) == 24);
static_assert(offsetof(TPluginData, Size) == 8);
static_assert(offsetof(TPluginData, Kind) == 12);
static_assert(offsetof(TPluginData, FuncNo) == 16);
static_assert(offsetof(TPluginData, Status) == 20);

static_assert(sizeof(TPluginAnswer) == 16);
static_assert(offsetof(TPluginAnswer, Size) == 8);
static_assert(offsetof(TPluginAnswer, FuncNo) == 12);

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

static_assert(sizeof(TDLLInitParam) == 452);
static_assert(offsetof(TDLLInitParam, MonthBillQueryType) == 12);
static_assert(offsetof(TDLLInitParam, CheckField) == 16);
static_assert(offsetof(TDLLInitParam, CommFiled) == 113);
static_assert(offsetof(TDLLInitParam, LastDate) == 117);
static_assert(offsetof(TDLLInitParam, ShowLevelPrice) == 121);
static_assert(offsetof(TDLLInitParam, InitDate) == 122);
static_assert(offsetof(TDLLInitParam, TradeCodeList) == 126);
static_assert(offsetof(TDLLInitParam, AuthProductList) == 134);
static_assert(offsetof(TDLLInitParam, ContractList) == 142);
static_assert(offsetof(TDLLInitParam, Operator) == 150);

static_assert(sizeof(TPluginQuote) == 87);
static_assert(offsetof(TPluginQuote, CurrentPrice) == 7);
static_assert(offsetof(TPluginQuote, BuyPrice) == 23);
static_assert(offsetof(TPluginQuote, SellPrice) == 39);
static_assert(offsetof(TPluginQuote, DownLimitPrice) == 55);
static_assert(offsetof(TPluginQuote, UpLimitPrice) == 71);

// A text member of a record with a text pool: the NUL-terminated GBK text, "" when empty.
// recordStart is the start of the record the offset counts from.
inline const char* PluginRecordText(const void* recordStart, std::uint32_t offset) {
    return offset == 0 ? "" : static_cast<const char*>(recordStart) + offset;
}

// ---- the condition interface (pl_trigger, pl_guard) ------------------------------------------

extern "C" {
// The host's callback: pIn and pOut as the kind says, flag a byte value.
typedef void (*TConditionCallback)(void* context, const void* pIn, void* pOut, std::int32_t kind,
                                   std::uint8_t flag);

typedef std::uint8_t (*TDllInit)(std::int32_t reserved); // reserved is 0; non-zero result: ready
typedef void (*TDllDestory)();                           // bound, never called
// pIn as the function says; pOut a host scratch variable the host ignores.
typedef void (*TDllProcessFunc)(const void* pIn, void* pOut, std::int32_t funcNo, std::intptr_t flag);
typedef void (*TRegFunc)(TConditionCallback callback, void* context);
// The plug-in writes its version text, NUL-terminated, into at most capacity bytes.
typedef void (*TGetDllVersion)(char* buffer, std::int32_t capacity);
// The embedded form, made a child of parent; formIndex 0 main page, 1 settings page, 2 stop-loss page.
typedef QWidget* (*TDllLoadForm)(QWidget* parent, std::int32_t formIndex);

// ---- the module interface ----------------------------------------------------------------

// data, len, code, flag as the code says.
typedef void (*TModuleCallback)(void* context, void* data, std::int32_t len, std::int32_t code,
                                std::intptr_t flag);
typedef QWidget* (*TLoadDLLModule)(QWidget* parent, const char* moduleName, const TLoginInfo* login,
                                   const TDLLInitParam* init);
typedef void (*TUnLoadDLLModule)();
typedef void (*TRegSendCall)(TModuleCallback callback, void* context);
typedef void (*TDllModuleDeal)(const void* data, std::int32_t len, std::int32_t code, std::intptr_t flag);

// ---- the helper interface ----------------------------------------------------------------
typedef void (*TDllRegisterServer)(QWidget* owner, const char* parameter, std::intptr_t messageTag);
}

// Export names.
inline constexpr char kExportDllInit[] = "DllInit";
inline constexpr char kExportDllDestory[] = "DllDestory";
inline constexpr char kExportDllProcessFunc[] = "DllProcessFunc";
inline constexpr char kExportRegFunc[] = "RegFunc";
inline constexpr char kExportGetDllVersion[] = "GetDllVersion";
inline constexpr char kExportDllLoadForm[] = "DllLoadForm";
inline constexpr char kExportLoadDLLModule[] = "LoadDLLModule";
inline constexpr char kExportUnLoadDLLModule[] = "UnLoadDLLModule";
inline constexpr char kExportRegSendCall[] = "RegSendCall";
inline constexpr char kExportDllModuleDeal[] = "DllModuleDeal";
inline constexpr char kExportDllRegisterServer[] = "DllRegisterServer";

// The version text pl_trigger must report, and the capacity the host gives for it.
inline constexpr char kConditionPluginVersion[] = "V1.0.0.0";
inline constexpr int kPluginVersionCapacity = 64;

// Functions of the condition interface (host to plug-in, DllProcessFunc).
namespace cond {
inline constexpr int kResized = 0;           // pIn int*: 0 main panel, 1 settings page, 2 stop-loss panel
inline constexpr int kOperator = 1;          // TPluginData {TPluginOperator + pool, size}
inline constexpr int kLoginInfo = 2;         // TPluginData {TLoginInfo, 166}
inline constexpr int kContractLines = 3;     // TPluginData {const TPluginTextList*, pointer size}
inline constexpr int kTradeCodes = 4;        // TPluginData {const TPluginTradeCodeList*, pointer size}
inline constexpr int kData = 5;              // TPluginData {record, size, kind}
inline constexpr int kOnTop = 6;             // pIn int*: 1 on top, 0 not
inline constexpr int kSettingsAccepted = 7;  // nil
inline constexpr int kStarted = 8;           // nil
inline constexpr int kSettingsShown = 9;     // nil
inline constexpr int kPriceRow = 10;         // NUL-terminated price-row text
inline constexpr int kStopLoss = 11;         // NUL-terminated stop-loss position text
inline constexpr int kCodeShortcuts = 12;    // start: TPluginData {const TPluginTextList*}; later nil
inline constexpr int kProductShortcuts = 13; // start: TPluginData {const TPluginTextList*}; later nil
inline constexpr int kAllLoaded = 14;        // nil, pl_trigger only
inline constexpr int kAnswer = 15;           // TPluginData {body, size, 4, function, status}; flag 1 waited
inline constexpr int kPageShown = 16;        // nil; flag 1 server-condition page, 0 stop-loss page
inline constexpr int kTradeLink = -2023;     // nil; flag 1 lost, 0 up again

// Kinds of function 5.
inline constexpr int kDataQuote = 0;
inline constexpr int kDataArbiQuote = 1;
inline constexpr int kDataEntrustReturn = 2;
inline constexpr int kDataBusinessReturn = 3;
inline constexpr int kDataAnswer = 4;
inline constexpr int kDataConditionRecord = 7;

// Callback kinds (plug-in to host).
inline constexpr int kCallSelectCode = 0;     // pIn: NUL-terminated contract code
inline constexpr int kCallStatus = 1;         // TPluginData {text, -, 0 information / other error}
inline constexpr int kCallLog = 2;            // TPluginData {text, -, 0-2 log, 3/4 hint line, 5 nothing}
inline constexpr int kCallSubscribe = 3;      // TPluginData {code, -, 0}
inline constexpr int kCallOnTop = 4;          // pIn int*: the on-top state
inline constexpr int kCallShowPage = 5;       // -
inline constexpr int kCallHelp = 6;           // pIn: NUL-terminated help topic (pl_trigger)
inline constexpr int kCallRequest = 10000;    // TPluginData {see below, size, function number}
// Callback 10000: pl_trigger, both flags, and pl_guard with flag 0: Data points to a
// variable holding a TBizPacker* filled by the plug-in. pl_guard with flag 1: Data and Size
// are the packed body. For pl_trigger's flag 1 pOut points to a TPluginAnswer.

// Forms of DllLoadForm.
inline constexpr int kFormMain = 0;
inline constexpr int kFormSettings = 1;
inline constexpr int kFormStopLoss = 2;
} // namespace cond

#pragma pack(push, 1)
// A module's raw request of function 1062 (module callback 1062): its body and route marker.
struct TPluginRawRequest {
    const void* Body;
    std::int32_t Len;
    std::int32_t Marker;
};
#pragma pack(pop)
static_assert(sizeof(TPluginRawRequest) == 16);

#pragma pack(push, 1)
// One record of the profit list pl_livepnl hands over (its callback code 1). The host reads
// the named fields; the reserved bytes are the plug-in's.
struct TPluginProfit {
    char ContractCode[13];
    char EntrustBS[3]; // "1" buy, "2" sell
    std::uint8_t Reserved16[16];
    double DayProfit;    // profit by the day's price
    double SecondProfit; // the position profit shown is the sum of both parts
    std::uint8_t Reserved48[16];
    std::int32_t HedgeFilter; // -1 any row, 0 speculation rows, 1 hedge rows
    std::int32_t ProfitPoint; // profit in ticks
};
#pragma pack(pop)
static_assert(sizeof(TPluginProfit) == 72);
static_assert(offsetof(TPluginProfit, EntrustBS) == 13);
static_assert(offsetof(TPluginProfit, DayProfit) == 32);
static_assert(offsetof(TPluginProfit, SecondProfit) == 40);
static_assert(offsetof(TPluginProfit, HedgeFilter) == 64);
static_assert(offsetof(TPluginProfit, ProfitPoint) == 68);
// pl_livepnl's callback code 1 passes the address of its variable that holds the list.
using TPluginProfitList = QList<TPluginProfit>;

// Codes of the module interface.
namespace module {
// Host to plug-in (DllModuleDeal); a positive code is the answer of that function number.
inline constexpr int kResized = -1;
inline constexpr int kPriceGridClicked = 0;   // Data: address of a host variable holding the grid; Flag the row
inline constexpr int kRefresh = -2002;
inline constexpr int kSettingsAccepted = -2003; // Data: TDLLInitParam for pl_bulk, else nil
inline constexpr int kPriceRow = -2004;       // the price-row text, its length
inline constexpr int kPositionRow = -2021;    // the position-row text, its length
inline constexpr int kQuote = -2005;          // THqRecord 308 or TArbiHqRecord 128
inline constexpr int kReturn = -2009;         // TEntrustReturn / TBusinessReturn 248; Flag 0 order, 1 deal
inline constexpr int kBatchPage = -2016;      // Flag 0 the batch page is active, 1 not
inline constexpr int kOnTop = -2017;          // Flag 1 on top
inline constexpr int kTradeLink = -2023;      // Flag 1 up, 0 lost
inline constexpr int kPushLink = -2024;       // Flag 1 up, 0 lost
inline constexpr int kShortcuts = -2025;      // Data: const TPluginTextList*; Flag 0 code, 1 product shortcuts
inline constexpr int kStatusColours = -2026;  // Data: 17 int32 colours, Len 17
inline constexpr int kLists = -2027;          // Data: trade codes (Flag 0) or contract lines (Flag 1)

// Plug-in to host (TModuleCallback).
inline constexpr int kCallError = -2000;           // text: status line, error
inline constexpr int kCallInformation = -2001;     // text: status line, information
inline constexpr int kCallRefresh = -2002;
inline constexpr int kCallHint = -2006;            // text; Flag -1 hint error, 0 order log, 1 hint information
inline constexpr int kCallPushAccount = -2007;     // Data branch text or nil; Flag the fund account
inline constexpr int kCallResubscribe = -2008;     // Flag non-zero
inline constexpr int kCallStatusSound = -2010;     // Data's low byte: an order-status character
inline constexpr int kCallSelectCode = -2011;      // code text
inline constexpr int kCallDepthPanel = -2012;      // Flag 0 off, 1 on
inline constexpr int kCallBillConfirmed = -2013;
inline constexpr int kCallSubscribeCodes = -2014;  // comma-separated codes
inline constexpr int kCallCombinationPage = -2015;
inline constexpr int kCallOrderPage = -2016;
inline constexpr int kCallEndProgram = -2018;
// -2019: the unified-authentication id; at most kAuthIdBytes of it are kept.
inline constexpr int kCallUnifiedAuthDone = -2019;
inline constexpr int kAuthIdBytes = 21;
// -2020: Data is a TPluginQuote, Len its size; the host fills it.
inline constexpr int kCallQuote = -2020;
// -2022: Data is the contract code, NUL-terminated, and also the buffer for the exchange
// code; Len is the buffer's capacity in bytes.
inline constexpr int kCallExchangeOfContract = -2022;
// 1062: Data is a TPluginRawRequest. Any other code with Data: a raw request of that
// function, Data and Len its body; Flag 0 waited, otherwise asynchronous.
inline constexpr int kCallRawRequestWithMarker = 1062;
} // namespace module
