#pragma once
// Marshalling between the client's own records and texts and the records of the plug-in
// interface (PluginInterface.h): the operator record with its text pool, the module start
// record, the quote record of a module, the texts the host builds for plug-ins, and the
// bounded reads and writes of plug-in memory.

#include "PluginInterface.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The operator record as plug-ins receive it: 302 bytes, then the text pool.
QByteArray BuildPluginOperator(const TROperator& op);

// What the main window keeps for the module start record.
struct TDLLInitSource {
    QString BranchNo;
    std::int32_t MonthBillQueryType = 0;
    QString CheckField;
    bool CommFiled[4] = {false, false, false, false};
    QString LastDate; // yyyymmdd
    bool ShowLevelPrice = false;
    QString InitDate; // yyyymmdd
    const TPluginTradeCodeList* TradeCodeList = nullptr;
    const TPluginTextList* AuthProductList = nullptr;
    const TPluginTextList* ContractList = nullptr;
    TROperator Operator;
};
// The module start record: sizeof(TDLLInitParam) bytes, then the operator copy's pool.
QByteArray BuildDLLInitParam(const TDLLInitSource& source);

// A yyyymmdd text as an integer; 0 when it is not a number.
std::int32_t DateAsInteger(const QString& yyyymmdd);

// The quote texts the host fills a module's TPluginQuote with.
struct TPluginQuoteValues {
    QString Code; // as the price page shows it
    QString CurrentPrice, BuyPrice, SellPrice, DownLimitPrice, UpLimitPrice;
};
void FillPluginQuote(TPluginQuote& quote, const TPluginQuoteValues& values);

// A text a plug-in passed: up to its first NUL, and never past size bytes when size > 0
// (size <= 0: the text is NUL-terminated). Null data gives an empty text.
QString ReadPluginText(const void* data, std::int32_t size = 0);

// Writes text NUL-terminated into a plug-in's buffer of capacity bytes: cut at a character
// boundary so that text and NUL fit. False (nothing written) without a buffer or capacity.
bool WritePluginText(char* buffer, std::int32_t capacity, const QString& text);

// The codes of a comma-separated list a plug-in asks quotes for; an empty item ends it.
QStringList PluginCodeList(const QString& text);

// The unified-authentication id a module passed: at most module::kAuthIdBytes bytes.
QByteArray ReadAuthId(const void* data, std::int32_t len);

// The price-row text as the condition plug-ins receive it: every "-" becomes "0".
QString ConditionPriceRowText(const QString& priceRowText);

// The selected position row for a stop-loss order.
struct TStopLossPosition {
    QString ContractCode;
    QString EntrustBs;
    QString TodayOpenAmount;
    QString EarlierOpenAmount;
    QString AveragePrice;
    QString HedgeType;
    QString ExchangeType;
    QString TradeCode;
    QString TotalAvailable; // the row's total available amount; "0" refuses the stop loss
};
// The eight fields joined by ";" without a trailing separator.
QString StopLossText(const TStopLossPosition& position);
