#pragma once
// The module interface: the contract of the module plug-ins. The main window hosts
// pl_agentorder ("CombineEntrust"), pl_genorder ("CommEntrust") and pl_unifiedauth
// ("UnionAccessLogin"), one at a time; three plug-ins have a bridge of their own:
// pl_bulk ("BatchOrder"), pl_codehint ("AutoCode") and pl_livepnl ("RealPL"). Exports, the
// host's callback, the start record, the records that cross, and every code in either
// direction, with what the bridges give a meaning of their own.
//
// Call order: load; bind the exports (the module host all four, the bridges all but
// UnLoadDLLModule); RegSendCall; LoadDLLModule with the start record; then the bridge's first
// codes, or for the module host WM_MODULE_SHORTCUTS posted to the module window. The module
// host calls UnLoadDLLModule before it frees the library; the bridges free it without.

#include "QuillmarkAccountRecords.h"
#include "QuillmarkPushRecords.h"

#include <QList>
#include <cstddef>
#include <cstdint>

class QWidget;

#pragma pack(push, 1)

// The start record of a module plug-in, owned by the main window and valid until it closes.
// The operator copy's text pool follows the record; its offsets count from the start of
// Operator.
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

// A module's raw request of function 1062 (module callback 1062): its body and route marker.
struct TPluginRawRequest {
    const void* Body;
    std::int32_t Len;
    std::int32_t Marker;
};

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

static_assert(sizeof(TPluginRawRequest) == 16);

static_assert(sizeof(TPluginProfit) == 72);
static_assert(offsetof(TPluginProfit, EntrustBS) == 13);
static_assert(offsetof(TPluginProfit, DayProfit) == 32);
static_assert(offsetof(TPluginProfit, SecondProfit) == 40);
static_assert(offsetof(TPluginProfit, HedgeFilter) == 64);
static_assert(offsetof(TPluginProfit, ProfitPoint) == 68);
// pl_livepnl's callback code 1 passes the address of its variable that holds the list.
using TPluginProfitList = QList<TPluginProfit>;

extern "C" {
// The host's callback: data, len, code, flag as the code says. context is the value
// RegSendCall received, passed back unchanged.
typedef void (*TModuleCallback)(void* context, void* data, std::int32_t len, std::int32_t code,
                                std::intptr_t flag);
// The module window, made a child of parent. login and init stay valid until the main
// window closes.
typedef QWidget* (*TLoadDLLModule)(QWidget* parent, const char* moduleName, const TLoginInfo* login,
                                   const TDLLInitParam* init);
typedef void (*TUnLoadDLLModule)();
typedef void (*TRegSendCall)(TModuleCallback callback, void* context);
typedef void (*TDllModuleDeal)(const void* data, std::int32_t len, std::int32_t code, std::intptr_t flag);
}

// Export names.
inline constexpr char kExportLoadDLLModule[] = "LoadDLLModule";
inline constexpr char kExportUnLoadDLLModule[] = "UnLoadDLLModule";
inline constexpr char kExportRegSendCall[] = "RegSendCall";
inline constexpr char kExportDllModuleDeal[] = "DllModuleDeal";

// Codes of the module interface as the module host and, where they say so, the bridges use
// them.
namespace module {
// Host to plug-in (DllModuleDeal); a positive code is the answer of that function number,
// Data and Len its body, Flag its status.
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
inline constexpr int kCallSubscribeCodes = -2014;  // comma-separated codes; an empty item ends the list
inline constexpr int kCallCombinationPage = -2015;
inline constexpr int kCallOrderPage = -2016;
inline constexpr int kCallOnTop = -2017;           // pl_bulk, pl_livepnl: run the always-on-top toggle
inline constexpr int kCallEndProgram = -2018;
// -2019: the unified-authentication id; at most kAuthIdBytes of it are kept.
inline constexpr int kCallUnifiedAuthDone = -2019;
inline constexpr int kAuthIdBytes = 21;
// -2020: Data is a TPluginQuote, Len its size; the host fills it. pl_bulk gives the code a
// meaning of its own: batch::kCallContractLookup.
inline constexpr int kCallQuote = -2020;
// -2022: Data is the contract code, NUL-terminated, and also the buffer for the exchange
// code; Len is the buffer's capacity in bytes.
inline constexpr int kCallExchangeOfContract = -2022;
// 1062: Data is a TPluginRawRequest. Any other code with Data: a raw request of that
// function, Data and Len its body; Flag 0 waited, otherwise asynchronous.
inline constexpr int kCallRawRequestWithMarker = 1062;
} // namespace module

// Route markers: the value a request carries to the server and its answer carries back, by
// which the client hands the answer on. A module chooses one for a raw request of function
// 1062 (TPluginRawRequest.Marker); the host sets them for every other request.
namespace route {
inline constexpr int kNone = 0;                  // answers go to the module host's module
inline constexpr int kConditionPlugin = -999999; // requests of pl_trigger and pl_guard
inline constexpr int kBatchOrder = -999988;      // answers go to pl_bulk
inline constexpr int kRealPL = -999977;          // with function 1503: answers go to pl_livepnl
} // namespace route

// pl_bulk ("BatchOrder"). It takes module codes -1, -2002, -2003, -2004, -2005, -2009 (Data
// nil, Flag the push's status), -2016, -2017, -2023, -2024, -2025, -2026, -2027 and the answers
// of its raw requests, and calls back with -2000, -2001, -2002, -2006, -2011, -2014, -2017,
// the contract lookup below and raw requests with positive codes (Flag 0 waited).
namespace batch {
// Data is a text (GBK, NUL-terminated, Len its bytes). The host answers at once with
// DllModuleDeal(line, its length, kCallContractLookup, 0): for a text of at least
// kContractLookupMinLength characters the first contract line that holds "," + text + ","
// (compared without case), else, or when no line holds it, the text itself.
inline constexpr int kCallContractLookup = -2020;
inline constexpr int kContractLookupMinLength = 5;
// Module callback -2014 with this text subscribes nothing but switches on the forwarding of
// quotes (-2005) to pl_bulk; any other text subscribes that code and switches it on too.
inline constexpr char kQuotesOnly[] = "canrecv";
} // namespace batch

// pl_codehint ("AutoCode"), the list that completes contract codes under the contract box.
namespace autocode {
// Host to plug-in (DllModuleDeal).
inline constexpr int kContractLines = 0; // at load: Data const TPluginTextList*, Len 0
inline constexpr int kShown = 1;         // the list was shown by a click on the contract box
// The mouse moved while the list shows: Data an int32 the host set to 0, which the plug-in
// sets non-zero to keep the list open; Len 1 when the control under the mouse is a button,
// else 0; Flag the QWidget* under the mouse (compare it, never use it).
inline constexpr int kMouseMoved = 2;
inline constexpr int kTextChanged = 3; // the contract box text (GBK), Len its bytes
inline constexpr int kKey = 4;         // Data a uint16 key code below, Len 2

// The key codes of kKey: Enter and the four arrow keys.
inline constexpr std::uint16_t kKeyEnter = 13;
inline constexpr std::uint16_t kKeyLeft = 37;
inline constexpr std::uint16_t kKeyUp = 38;
inline constexpr std::uint16_t kKeyRight = 39;
inline constexpr std::uint16_t kKeyDown = 40;

// Plug-in to host (TModuleCallback).
// Flag: the plug-in's list window (QWidget*); the list stays open while the mouse is on it.
inline constexpr int kCallListWindow = 0;
inline constexpr int kCallSetText = 2;    // Data text: the contract box shows it
// Data text: its part before the first "," becomes the contract box text, the list hides
// and the quote-linked price is filled.
inline constexpr int kCallChoose = 3;
} // namespace autocode

// pl_livepnl ("RealPL"), real-time profit and loss in its panel above the grids. It also
// takes module codes -2005 (every single quote), -2017 and the answer of its function 1503,
// and calls back with -2014 and -2017.
namespace realpl {
// Host to plug-in (DllModuleDeal).
// Profits need recalculating: the trade link is up again, a deal return arrived, the
// position display changed, the panel is shown again, the contract list is complete.
inline constexpr int kRecalculate = 1;
// A funds answer arrived: Data the address of a host variable holding the answer's
// unpacker (TBizUnpacker*, the client's packet codec), Len 1.
inline constexpr int kFunds = 2;
inline constexpr int kHedgeCheckBox = 3;          // at load: Data the address of the hedge QCheckBox*
inline constexpr int kContractLines = 4;          // at load: Data const TPluginTextList*
inline constexpr int kContractListComplete = 5;   // followed by kRecalculate

// Plug-in to host (TModuleCallback).
// Data a text (GBK, NUL-terminated, Len its bytes) the host keeps as it is, unparsed: the
// plug-in's last profit line.
inline constexpr int kCallProfitText = 0;
// Data the address of the plug-in's variable holding a const TPluginProfitList*; the host
// writes each record's profits into the visible position grid.
inline constexpr int kCallProfitList = 1;
inline constexpr int kCallQueryFunds = 2; // ask the server for the funds (answer: kFunds)
// Data a text of the fields below joined by kFundSummarySeparator, each a money text as the
// fund grid shows it ("1,200.00"), the risk ratios as per cent texts ("12.50%").
inline constexpr int kCallFundSummary = 3;
// Data and Len the body of a hold query, sent with the profit route marker; Flag 0 waited
// (the answer comes back with code 1503), otherwise asynchronous.
inline constexpr int kCallHoldQuery = 1503;

inline constexpr char kFundSummarySeparator = '|';
enum TFundSummaryField : int {
    kFundHoldProfitFloat = 0,   // position profit, floating
    kFundHoldProfit = 1,        // position profit, marked to market
    kFundTotalProfitFloat = 2,  // total profit, floating
    kFundTotalProfit = 3,       // total profit, marked to market
    kFundRightsBalance = 4,     // current equity
    kFundClientRiskRatio = 5,   // client risk ratio
    kFundExchangeRiskRatio = 6, // exchange risk ratio (shown where the site switches it on)
    kFundSummaryFieldCount = 7,
};
} // namespace realpl
