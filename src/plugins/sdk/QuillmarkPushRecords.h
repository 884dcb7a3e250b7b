#pragma once
// The records the push server sends inside push rows (quotes, combination quotes, order and
// deal returns, condition-order records), as the client keeps them and as they reach every
// plug-in: the bytes travel unchanged from the wire through the client into the plug-in,
// so each layout is a binary interface and every offset is asserted, the reserved bytes
// included. Text members are GBK, NUL-padded, and a full member has no terminator: read
// at most the member's width. Prices are IEEE doubles, integers 32-bit little-endian.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

static_assert(std::endian::native == std::endian::little, "push records are little-endian");
static_assert(std::numeric_limits<double>::is_iec559, "push records carry IEEE doubles");

#pragma pack(push, 1)

// One depth level: a price and the volume offered at it.
struct TDepthLevel {
    double Price;
    std::int32_t Amount;
};

// The quote of one contract (push sub-type 16, snapshot answers 620200).
struct THqRecord {
    char Code[13];
    char Reserved13[3];
    double PreSquarePrice;
    double OpenPrice;
    double CurrentPrice;
    double BuyPrice1;
    std::int32_t BuyAmount1;
    char Reserved52[4];
    double SellPrice1;
    std::int32_t SellAmount1;
    char Reserved68[4];
    double High;
    double Low;
    double AvgPrice;
    double Direction;
    std::int32_t RealAmount;
    std::int32_t UnRealAmount;
    char Reserved112[8];
    double UpLimitPrice;
    double DownLimitPrice;
    char ExchType[3];
    char Reserved139[25];
    double preClosePrice;
    double PreUnRealAmount;
    char Reserved180[32];
    TDepthLevel BuyLevel[4];  // buy levels 2 to 5
    TDepthLevel SellLevel[4]; // sell levels 2 to 5
};

// The quote of one combination contract (push sub-type 18, snapshot answers 620201).
struct TArbiHqRecord {
    char Code[31]; // leg codes joined by "&", possibly after a kind word and a blank
    char Reserved31[29];
    char ArbiType;
    char Reserved61[3];
    double BuyPrice;
    std::int32_t BuyAmount;
    std::int32_t TotalBuyAmount;
    double SellPrice;
    std::int32_t SellAmount;
    std::int32_t TotalSellAmount;
    double High;
    double Low;
    double UpLimitPrice;
    double DownLimitPrice;
};

// An order-status return (push sub-type 17, business_type other than "B").
struct TEntrustReturn {
    std::int32_t EntrustNo;
    char Reserved4[72];
    std::int32_t FundAccount;
    char LocalNo[21];
    char Reserved101[23];
    std::int32_t EntrustAmount;
    std::int32_t BusinessAmount;
    std::int32_t WithdrawAmount;
    char Reserved136[8];
    char EntrustStatus;
    char Reserved145[31];
    char ConfirmNo[21];
    char Reserved197[51];
};

// A deal return (push sub-type 17, business_type "B").
struct TBusinessReturn {
    std::int32_t EntrustNo;
    char FuturesAccount[21];
    char ExchangeName[11];
    char BusinessNo[21];
    char ContractCode[13];
    char EntrustBsName[9];
    char FuturesDirectionName[9];
    double BusinessPrice;
    double BusinessAmount;
    char HedgeName[9];
    char Reserved113[3];
    std::int32_t FundAccount;
    char LocalNo[21];
    char Reserved141[27];
    std::int32_t TotalBusinessAmount;
    char Reserved172[12];
    char EntrustStatus;
    char Reserved185[63];
};

// A condition-order record (push sub-type 21) for the condition-server plug-in.
struct TConditionRecord {
    std::int32_t Type;
    std::int32_t DataType;
    std::int32_t ConditionSysNo;
    char RawData[1024];
};

#pragma pack(pop)

static_assert(sizeof(TDepthLevel) == 12);

static_assert(sizeof(THqRecord) == 308);
static_assert(offsetof(THqRecord, Code) == 0);
static_assert(offsetof(THqRecord, Reserved13) == 13);
static_assert(offsetof(THqRecord, PreSquarePrice) == 16);
static_assert(offsetof(THqRecord, OpenPrice) == 24);
static_assert(offsetof(THqRecord, CurrentPrice) == 32);
static_assert(offsetof(THqRecord, BuyPrice1) == 40);
static_assert(offsetof(THqRecord, BuyAmount1) == 48);
static_assert(offsetof(THqRecord, Reserved52) == 52);
static_assert(offsetof(THqRecord, SellPrice1) == 56);
static_assert(offsetof(THqRecord, SellAmount1) == 64);
static_assert(offsetof(THqRecord, Reserved68) == 68);
static_assert(offsetof(THqRecord, High) == 72);
static_assert(offsetof(THqRecord, Low) == 80);
static_assert(offsetof(THqRecord, AvgPrice) == 88);
static_assert(offsetof(THqRecord, Direction) == 96);
static_assert(offsetof(THqRecord, RealAmount) == 104);
static_assert(offsetof(THqRecord, UnRealAmount) == 108);
static_assert(offsetof(THqRecord, Reserved112) == 112);
static_assert(offsetof(THqRecord, UpLimitPrice) == 120);
static_assert(offsetof(THqRecord, DownLimitPrice) == 128);
static_assert(offsetof(THqRecord, ExchType) == 136);
static_assert(offsetof(THqRecord, Reserved139) == 139);
static_assert(offsetof(THqRecord, preClosePrice) == 164);
static_assert(offsetof(THqRecord, PreUnRealAmount) == 172);
static_assert(offsetof(THqRecord, Reserved180) == 180);
static_assert(offsetof(THqRecord, BuyLevel) == 212);
static_assert(offsetof(THqRecord, SellLevel) == 260);

static_assert(sizeof(TArbiHqRecord) == 128);
static_assert(offsetof(TArbiHqRecord, Code) == 0);
static_assert(offsetof(TArbiHqRecord, Reserved31) == 31);
static_assert(offsetof(TArbiHqRecord, ArbiType) == 60);
static_assert(offsetof(TArbiHqRecord, Reserved61) == 61);
static_assert(offsetof(TArbiHqRecord, BuyPrice) == 64);
static_assert(offsetof(TArbiHqRecord, BuyAmount) == 72);
static_assert(offsetof(TArbiHqRecord, TotalBuyAmount) == 76);
static_assert(offsetof(TArbiHqRecord, SellPrice) == 80);
static_assert(offsetof(TArbiHqRecord, SellAmount) == 88);
static_assert(offsetof(TArbiHqRecord, TotalSellAmount) == 92);
static_assert(offsetof(TArbiHqRecord, High) == 96);
static_assert(offsetof(TArbiHqRecord, Low) == 104);
static_assert(offsetof(TArbiHqRecord, UpLimitPrice) == 112);
static_assert(offsetof(TArbiHqRecord, DownLimitPrice) == 120);

static_assert(sizeof(TEntrustReturn) == 248);
static_assert(offsetof(TEntrustReturn, EntrustNo) == 0);
static_assert(offsetof(TEntrustReturn, Reserved4) == 4);
static_assert(offsetof(TEntrustReturn, FundAccount) == 76);
static_assert(offsetof(TEntrustReturn, LocalNo) == 80);
static_assert(offsetof(TEntrustReturn, Reserved101) == 101);
static_assert(offsetof(TEntrustReturn, EntrustAmount) == 124);
static_assert(offsetof(TEntrustReturn, BusinessAmount) == 128);
static_assert(offsetof(TEntrustReturn, WithdrawAmount) == 132);
static_assert(offsetof(TEntrustReturn, Reserved136) == 136);
static_assert(offsetof(TEntrustReturn, EntrustStatus) == 144);
static_assert(offsetof(TEntrustReturn, Reserved145) == 145);
static_assert(offsetof(TEntrustReturn, ConfirmNo) == 176);
static_assert(offsetof(TEntrustReturn, Reserved197) == 197);

static_assert(sizeof(TBusinessReturn) == 248);
static_assert(offsetof(TBusinessReturn, EntrustNo) == 0);
static_assert(offsetof(TBusinessReturn, FuturesAccount) == 4);
static_assert(offsetof(TBusinessReturn, ExchangeName) == 25);
static_assert(offsetof(TBusinessReturn, BusinessNo) == 36);
static_assert(offsetof(TBusinessReturn, ContractCode) == 57);
static_assert(offsetof(TBusinessReturn, EntrustBsName) == 70);
static_assert(offsetof(TBusinessReturn, FuturesDirectionName) == 79);
static_assert(offsetof(TBusinessReturn, BusinessPrice) == 88);
static_assert(offsetof(TBusinessReturn, BusinessAmount) == 96);
static_assert(offsetof(TBusinessReturn, HedgeName) == 104);
static_assert(offsetof(TBusinessReturn, Reserved113) == 113);
static_assert(offsetof(TBusinessReturn, FundAccount) == 116);
static_assert(offsetof(TBusinessReturn, LocalNo) == 120);
static_assert(offsetof(TBusinessReturn, Reserved141) == 141);
static_assert(offsetof(TBusinessReturn, TotalBusinessAmount) == 168);
static_assert(offsetof(TBusinessReturn, Reserved172) == 172);
static_assert(offsetof(TBusinessReturn, EntrustStatus) == 184);
static_assert(offsetof(TBusinessReturn, Reserved185) == 185);

static_assert(sizeof(TConditionRecord) == 1036);
static_assert(offsetof(TConditionRecord, Type) == 0);
static_assert(offsetof(TConditionRecord, DataType) == 4);
static_assert(offsetof(TConditionRecord, ConditionSysNo) == 8);
static_assert(offsetof(TConditionRecord, RawData) == 12);
