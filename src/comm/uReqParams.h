#pragma once
// Input records of the request builders. The requesters fill them and hand them to the
// senders; they never leave the client, but they keep their packed layout so that a record
// read from the parked-order store or passed between threads is the same bytes everywhere.
// Character members are GBK, NUL-padded, a full member without terminator; builders read
// them up to the first NUL and never past the member's width (fieldText).

#include "foundation/uPreEntrust.h"
#include "platform/Gbk.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#pragma pack(push, 1)

// The head of most requests: account, the password the request needs, station text.
struct TReqHeader {
    char FundAccount[16];
    char Password[16];
    char Station[40]; // client address as the site saw it, ";", adapter address
};

// Orders, cancellations and contract checks.
struct TEntrustReqParam {
    char FundAccount[16];
    char Password[16];
    char Station[40];
    char ContractCode[7];
    char EntrustBS[2];
    char FuturesDirection[2];
    char Price[16];
    char Amount[10];
    char HedgeType[2];
    std::int32_t EntrustNo;
    std::int32_t EntrustKind; // 1: taken from the parked-order store
    char ExchType[3];
    char FuturesAccount[13];
    char BranchNo[7];
    char UpLimitPrice[16];
    char DownLimitPrice[16];
    char Reserved174[48]; // never read by the builders
};

// Queries: the paging cursor and the parameters of the query kinds.
struct TQueryReqParam {
    char FundAccount[16];
    char Password[16];
    char Station[40];
    char PositionStr[128]; // position text of the last row of the previous page
    std::int32_t BillMonthly;
    std::int32_t Date; // yyyymmdd: the bill date or the first day of a history query
    std::int32_t TotalType;
    std::int32_t BillFrame;
    std::int32_t CombineNo;
    std::int32_t CheckType;
    std::int32_t ValidDate;
    std::int32_t ActionIn;
    std::int32_t ExchangeNo; // 1 to 4
    std::int32_t QueryMode;
    char EntrustStatus[32]; // order status codes to include
    char ContractCode[7];
    std::int32_t EndDate; // yyyymmdd: last day of a history query
    char FuturesAccount[13];
};

// Bank transfers (1011) and bank balance (1013). The texts after the head are fixed arrays
// here: see the note at the assertions below.
struct TBankReqParam {
    char FundAccount[16];
    char Password[16];
    char Station[40];
    char BankNo[11];
    char TransferDirection[2]; // "1", "2" or "4"
    char FundPassword[16];
    char BankPassword[16];
    char OccurBalance[16];   // amount text
    std::int32_t FunctionNo; // 1011 or 1013
    char BranchNo[7];
};

// Bank appointments: a second password between password and station.
struct TAppointmentReqParam {
    char FundAccount[16];
    char Password[16];
    char FundPassword[16];
    char Station[40];
    char BranchNo[7];
    char BeginDate[9]; // yyyymmdd
    char EndDate[9];
    std::int32_t SerialNo;
    char DrawType[2];
    char TreatStatus[1];
    char BankNo[11];
    char Balance[16]; // amount text
    char Date[9];     // appointment date yyyymmdd
    char ValidDate[9];
    char Remark[255];
};

// Password change: the new password between password and station.
struct TChangePassReqParam {
    char FundAccount[16];
    char Password[16];
    char NewPassword[16];
    char Station[40];
};

struct TConfirmBillReqParam {
    char FundAccount[16];
    char Password[16];
    char Station[40];
    std::int32_t BillDate; // kept for the caller; not sent
};

struct TIdentityInfoReqParam {
    char FundAccount[16];
    char Password[16];
    char Station[40];
    char Remark[51]; // the new reserved verification phrase
};

// Result of the waited contract check (1002): texts only.
struct TContractPriceInfo {
    char buy_high_price[16];
    char sale_low_price[16];
    char uplimited_price[16];
    char downlimited_price[16];
    char futu_last_price[16];
    char futu_exch_type[2];
    char buy_amount[10];
    char sale_amount[10];
    char real_buy_amount[10];
    char real_sale_amount[10];
};

#pragma pack(pop)

static_assert(sizeof(TReqHeader) == 72);
static_assert(offsetof(TReqHeader, Password) == 16);
static_assert(offsetof(TReqHeader, Station) == 32);

static_assert(sizeof(TEntrustReqParam) == 222);
static_assert(offsetof(TEntrustReqParam, Station) == 32);
static_assert(offsetof(TEntrustReqParam, ContractCode) == 72);
static_assert(offsetof(TEntrustReqParam, EntrustBS) == 79);
static_assert(offsetof(TEntrustReqParam, FuturesDirection) == 81);
static_assert(offsetof(TEntrustReqParam, Price) == 83);
static_assert(offsetof(TEntrustReqParam, Amount) == 99);
static_assert(offsetof(TEntrustReqParam, HedgeType) == 109);
static_assert(offsetof(TEntrustReqParam, EntrustNo) == 111);
static_assert(offsetof(TEntrustReqParam, EntrustKind) == 115);
static_assert(offsetof(TEntrustReqParam, ExchType) == 119);
static_assert(offsetof(TEntrustReqParam, FuturesAccount) == 122);
static_assert(offsetof(TEntrustReqParam, BranchNo) == 135);
static_assert(offsetof(TEntrustReqParam, UpLimitPrice) == 142);
static_assert(offsetof(TEntrustReqParam, DownLimitPrice) == 158);
static_assert(offsetof(TEntrustReqParam, Reserved174) == 174);

static_assert(sizeof(TQueryReqParam) == 296);
static_assert(offsetof(TQueryReqParam, PositionStr) == 72);
static_assert(offsetof(TQueryReqParam, BillMonthly) == 200);
static_assert(offsetof(TQueryReqParam, QueryMode) == 236);
static_assert(offsetof(TQueryReqParam, EntrustStatus) == 240);
static_assert(offsetof(TQueryReqParam, ContractCode) == 272);
static_assert(offsetof(TQueryReqParam, EndDate) == 279);
static_assert(offsetof(TQueryReqParam, FuturesAccount) == 283);

// The original record is 100 bytes because its six texts after the head are 4-byte
// references to runtime strings, which cannot keep that width here. The record stays
// inside the client, so it holds them as arrays at least as wide as the packet fields
// that carry them (bank_no S4, fund_password and bank_password S10, branch_no text).
static_assert(sizeof(TBankReqParam) == 144);
static_assert(offsetof(TBankReqParam, Station) == 32);
static_assert(offsetof(TBankReqParam, BankNo) == 72);
static_assert(offsetof(TBankReqParam, FunctionNo) == 133);
static_assert(offsetof(TBankReqParam, BranchNo) == 137);

static_assert(sizeof(TAppointmentReqParam) == 420);
static_assert(offsetof(TAppointmentReqParam, FundPassword) == 32);
static_assert(offsetof(TAppointmentReqParam, Station) == 48);
static_assert(offsetof(TAppointmentReqParam, BranchNo) == 88);
static_assert(offsetof(TAppointmentReqParam, SerialNo) == 113);
static_assert(offsetof(TAppointmentReqParam, BankNo) == 120);
static_assert(offsetof(TAppointmentReqParam, Balance) == 131);
static_assert(offsetof(TAppointmentReqParam, Remark) == 165);

static_assert(sizeof(TChangePassReqParam) == 88);
static_assert(offsetof(TChangePassReqParam, NewPassword) == 32);
static_assert(offsetof(TChangePassReqParam, Station) == 48);

static_assert(sizeof(TConfirmBillReqParam) == 76);
static_assert(offsetof(TConfirmBillReqParam, BillDate) == 72);

static_assert(sizeof(TIdentityInfoReqParam) == 123);
static_assert(offsetof(TIdentityInfoReqParam, Remark) == 72);

static_assert(sizeof(TContractPriceInfo) == 122);
static_assert(offsetof(TContractPriceInfo, futu_exch_type) == 80);
static_assert(offsetof(TContractPriceInfo, buy_amount) == 82);
static_assert(offsetof(TContractPriceInfo, real_sale_amount) == 112);

// A record of zero bytes, the state every requester starts from.
template <class Record> Record zeroRecord() {
    static_assert(std::is_trivially_copyable_v<Record> && std::is_standard_layout_v<Record>);
    Record record;
    std::memset(&record, 0, sizeof record);
    return record;
}

// The text of a character member, up to its first NUL and never past its width.
template <std::size_t N> QString fieldText(const char (&field)[N]) {
    return gbk::fromField(field, N);
}

// Writes text into a character member: cut at a character boundary, NUL-padded.
template <std::size_t N> void setFieldText(char (&field)[N], const QString& text) {
    gbk::toField(field, N, text);
}

// Writes a number with a fixed count of decimals into a character member. A value that is
// not finite or whose text would not fit leaves the member empty and answers false, so a
// number is never cut into a different one nor written past the member.
template <std::size_t N> bool setNumberText(char (&field)[N], double value, int decimals) {
    std::memset(field, 0, N);
    if (!std::isfinite(value) || decimals < 0 || decimals > 15)
        return false;
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc() || std::size_t(result.ptr - buffer) > N)
        return false;
    std::memcpy(field, buffer, std::size_t(result.ptr - buffer));
    return true;
}

// Writes an integer in decimal into a character member; false and empty when it does not fit.
template <std::size_t N> bool setIntegerText(char (&field)[N], std::int64_t value) {
    std::memset(field, 0, N);
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc() || std::size_t(result.ptr - buffer) > N)
        return false;
    std::memcpy(field, buffer, std::size_t(result.ptr - buffer));
    return true;
}

// The head fields of any record that begins with them.
template <class Record> TReqHeader headerOf(const Record& record) {
    TReqHeader head = zeroRecord<TReqHeader>();
    std::memcpy(head.FundAccount, record.FundAccount, sizeof head.FundAccount);
    std::memcpy(head.Password, record.Password, sizeof head.Password);
    std::memcpy(head.Station, record.Station, sizeof head.Station);
    return head;
}

// The order fields that the parked-order store keeps.
inline TPreEntrustOrder preEntrustOrderOf(const TEntrustReqParam& order) {
    TPreEntrustOrder parked;
    parked.ContractCode = fieldText(order.ContractCode);
    parked.EntrustBS = fieldText(order.EntrustBS);
    parked.FuturesDirection = fieldText(order.FuturesDirection);
    parked.Price = fieldText(order.Price);
    parked.Amount = fieldText(order.Amount);
    parked.HedgeType = fieldText(order.HedgeType);
    parked.UpLimitPrice = fieldText(order.UpLimitPrice);
    parked.DownLimitPrice = fieldText(order.DownLimitPrice);
    parked.FuturesAccount = fieldText(order.FuturesAccount);
    return parked;
}

// An order record made from a parked order: every other byte zero, texts cut to the
// members' widths, marked as coming from the store.
inline TEntrustReqParam entrustFromPreEntrust(const TPreEntrustOrder& parked) {
    auto order = zeroRecord<TEntrustReqParam>();
    setFieldText(order.ContractCode, parked.ContractCode);
    setFieldText(order.FuturesAccount, parked.FuturesAccount);
    setFieldText(order.EntrustBS, parked.EntrustBS);
    setFieldText(order.FuturesDirection, parked.FuturesDirection);
    setFieldText(order.Price, parked.Price);
    setFieldText(order.Amount, parked.Amount);
    setFieldText(order.HedgeType, parked.HedgeType);
    setFieldText(order.UpLimitPrice, parked.UpLimitPrice);
    setFieldText(order.DownLimitPrice, parked.DownLimitPrice);
    order.EntrustKind = 1;
    return order;
}
