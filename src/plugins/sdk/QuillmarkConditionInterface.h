#pragma once
// The condition interface: the contract of the condition-order plug-ins pl_trigger (condition
// orders kept in the client) and pl_guard (condition and stop-loss orders kept on the
// server). Exports, the host's callback, the data block of every call, and the numbers of
// the host's functions and of the plug-in's callback kinds.
//
// Call order: load; pl_trigger only: GetDllVersion must give kConditionPluginVersion, else
// the plug-in is never initialised; RegFunc; DllInit(0); functions 1, 2, 3, 4, 12, 13; then
// pl_trigger: function 8 and DllLoadForm(panel, 0); pl_guard: DllLoadForm(panel, 0),
// DllLoadForm(panel, 2), function 8. After that DllProcessFunc whenever an event happens.

#include "QuillmarkAccountRecords.h"
#include "QuillmarkPushRecords.h"

#include <cstddef>
#include <cstdint>

class QWidget;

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

#pragma pack(pop)

static_assert(sizeof(TPluginData) == 24);
static_assert(offsetof(TPluginData, Size) == 8);
static_assert(offsetof(TPluginData, Kind) == 12);
static_assert(offsetof(TPluginData, FuncNo) == 16);
static_assert(offsetof(TPluginData, Status) == 20);

static_assert(sizeof(TPluginAnswer) == 16);
static_assert(offsetof(TPluginAnswer, Size) == 8);
static_assert(offsetof(TPluginAnswer, FuncNo) == 12);

extern "C" {
// The host's callback: pIn and pOut as the kind says, flag a byte value. context is the
// value RegFunc received, passed back unchanged.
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
}

// Export names. pl_trigger exports all six; pl_guard is bound by DllInit, DllProcessFunc,
// RegFunc and DllLoadForm.
inline constexpr char kExportDllInit[] = "DllInit";
inline constexpr char kExportDllDestory[] = "DllDestory";
inline constexpr char kExportDllProcessFunc[] = "DllProcessFunc";
inline constexpr char kExportRegFunc[] = "RegFunc";
inline constexpr char kExportGetDllVersion[] = "GetDllVersion";
inline constexpr char kExportDllLoadForm[] = "DllLoadForm";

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

// Kinds of function 5 and the record each carries.
inline constexpr int kDataQuote = 0;           // THqRecord, 308
inline constexpr int kDataArbiQuote = 1;       // TArbiHqRecord, 128
inline constexpr int kDataEntrustReturn = 2;   // TEntrustReturn, 248
inline constexpr int kDataBusinessReturn = 3;  // TBusinessReturn, 248
inline constexpr int kDataAnswer = 4;          // the whole bus message answering its asynchronous request
inline constexpr int kDataConditionRecord = 7; // TConditionRecord, 1036 (pl_guard)

// Callback kinds (plug-in to host).
inline constexpr int kCallSelectCode = 0;     // pIn: NUL-terminated contract code
inline constexpr int kCallStatus = 1;         // TPluginData {text, -, 0 information / other error}
inline constexpr int kCallLog = 2;            // TPluginData {text, -, sub-kind below}
inline constexpr int kCallSubscribe = 3;      // TPluginData {code, -, 0}
inline constexpr int kCallOnTop = 4;          // pIn int*: the on-top state
inline constexpr int kCallShowPage = 5;       // -
inline constexpr int kCallHelp = 6;           // pIn: NUL-terminated help topic (pl_trigger)
inline constexpr int kCallRequest = 10000;    // TPluginData {see below, size, function number}
// Callback 10000: pl_trigger, both flags, and pl_guard with flag 0: Data points to a
// variable holding a TBizPacker* filled by the plug-in (the client's packet codec). pl_guard
// with flag 1: Data and Size are the packed body. For pl_trigger's flag 1 pOut points to a
// TPluginAnswer.

// Sub-kinds of callback 2: the application, order or message log, the hint line as
// information or as error; kLogNothing has no effect.
inline constexpr int kLogApplication = 0;
inline constexpr int kLogOrder = 1;
inline constexpr int kLogMessage = 2;
inline constexpr int kLogHintInformation = 3;
inline constexpr int kLogHintError = 4;
inline constexpr int kLogNothing = 5;

// Forms of DllLoadForm.
inline constexpr int kFormMain = 0;
inline constexpr int kFormSettings = 1;
inline constexpr int kFormStopLoss = 2;
} // namespace cond
