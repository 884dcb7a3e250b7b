/*
 * Declares the columns of fourteen query grids as constant arrays and turns them into grid columns
 * on request. kTables ties a grid's component name to its array and to the answer field holding
 * its paging position; Find picks the entry by name, and Make copies it into TGridColumn objects,
 * deriving the alignment from the field form. TRCCommnGrid walks the same arrays when it writes
 * rows and finds each cell by Tag, so a Tag must be unique within its table and agree with the
 * numbers the fills use.
 */
#include "uQueryGridColumns.h"

#include "TGridModel.h"

#include <array>

namespace {

using F = TFieldForm;

// Tags here equal the column positions, but writeRow goes by Tag alone, so a new column needs an
// unused Tag rather than a renumbering of the others. Status is translated through the dictionary,
// while EntrustNo and ContractCode appear exactly as sent.
constexpr TQueryColumn kEntrust[] = {
    {"EntrustNo", 0, "委托号", "entrust_no", F::Plain, 60},
    {"Status", 1, "状态", "status_name", F::Dict, 60},
    {"ContractCode", 2, "合约", "contract_code", F::Plain, 70},
    {"EntrustBS", 3, "买卖", "entrust_bs", F::BS, 45},
    {"EntrustKP", 4, "开平", "futures_direction", F::KP, 45},
    {"EntrustPrice", 5, "委托价", "futu_entrust_price", F::Price, 70},
    {"EntrustAmount", 6, "委托量", "entrust_amount", F::Int, 55},
    {"RealAmount", 7, "成交量", "business_amount", F::Int, 55},
    {"Hedge", 8, "投保", "hedge_type", F::Hedge, 45},
    {"EntrustProperty", 9, "委托属性", "futu_entrust_prop", F::Prop, 60},
    {"WeaveType", 10, "订单类型", "weave_type", F::Weave, 60},
    {"ArbitCode", 11, "组合合约", "arbitrage_code", F::Trimmed, 120},
    {"FutuAccount", 12, "交易编码", "futures_account", F::Trimmed, 80},
};

// AvgPrice has a null Field because the Average form reads three answer fields of its own:
// business_balance, business_amount and amount_per_hand. FrozenFare is fed by hold_balance, so go
// by Field and not by Name when tracing a value back to the answer.
constexpr TQueryColumn kQueryEntrust[] = {
    {"EntrustTime", 0, "委托时间", "entrust_time", F::Time6, 65},
    {"EntrustNo", 1, "委托号", "entrust_no", F::Plain, 60},
    {"ContractCode", 2, "合约", "contract_code", F::Plain, 70},
    {"EntrustBS", 3, "买卖", "entrust_bs", F::BS, 45},
    {"EntrustKP", 4, "开平", "futures_direction", F::KP, 45},
    {"EntrustPrice", 5, "委托价", "futu_entrust_price", F::Price, 70},
    {"EntrustAmount", 6, "委托量", "entrust_amount", F::Int, 55},
    {"RealAmount", 7, "成交量", "business_amount", F::Int, 55},
    {"AvgPrice", 8, "成交均价", nullptr, F::Average, 70},
    {"Status", 9, "状态", "status_name", F::Dict, 60},
    {"FrozenFare", 10, "冻结资金", "hold_balance", F::Money, 80},
    {"Hedge", 11, "投保", "hedge_type", F::Hedge, 45},
    {"ConfirnSerial", 12, "确认号", "confirm_no", F::Plain, 110},
    {"ForceCloseReason", 13, "强平原因", "forceclose_reason_name", F::Plain, 70},
    {"ErrorMsg", 14, "说明", "error_message", F::Dict, 120},
    {"EntrustProperty", 15, "委托属性", "futu_entrust_prop", F::Prop, 60},
    {"WeaveType", 16, "订单类型", "weave_type", F::Weave, 60},
    {"ArbitCode", 17, "组合合约", "arbitrage_code", F::Trimmed, 120},
    {"FutuAccount", 18, "交易编码", "futures_account", F::Trimmed, 80},
};

// RealAmount uses Int10Trim, which writeRow prints as a whole number without padding, unlike the
// Int10 of kHisBusiness. RealNo and ContractCode are trimmed here, where kHisBusiness shows them
// as sent.
constexpr TQueryColumn kBusiness[] = {
    {"RealNo", 0, "成交编号", "futu_business_no", F::Trimmed, 70},
    {"EntrustNo", 1, "委托号", "entrust_no", F::Plain, 60},
    {"ContractCode", 2, "合约", "contract_code", F::Trimmed, 70},
    {"EntrustBS", 3, "买卖", "entrust_bs", F::BS, 45},
    {"EntrustKP", 4, "开平", "futures_direction", F::KP, 45},
    {"RealPrice", 5, "成交价", "futu_business_price", F::Price, 70},
    {"RealAmount", 6, "成交量", "business_amount", F::Int10Trim, 55},
    {"RealTime", 7, "成交时间", "business_time", F::Time6, 65},
    {"FareFee", 8, "手续费", "frozen_fare", F::Money, 70},
};

// Two grids share this table, so a change shows in both AdvGridQueryHold and AdvGridQueryHoldF.
// HisOpen has no Field because it is a difference: enable_amount 5 and today_open_amount 2 give 3.
// Without hedge_type in the answer the HedgeType cell is left alone, whereas without profit_point
// the ProfitPoint cell is emptied.
constexpr TQueryColumn kHold[] = {
    {"ContractCode", 0, "合约", "contract_code", F::Trimmed, 70},
    {"EntrustBS", 1, "买卖", "entrust_bs", F::BS, 45},
    {"TodayOpen", 2, "今开仓", "today_open_amount", F::Int, 55},
    {"HisOpen", 3, "昨仓", nullptr, F::HisOpen, 55},
    {"TotalEnable", 4, "可平量", "enable_amount", F::Int, 55},
    {"TotalHold", 5, "持仓量", "real_amount", F::Int, 55},
    {"AvgPrice", 6, "持仓均价", "futu_average_price", F::Price, 70},
    {"BailFee", 7, "保证金", "hold_balance", F::Money, 80},
    {"HoldProfit", 8, "盯市盈亏", "hold_profit", F::Money, 80},
    {"HoldProfit_F", 9, "浮动盈亏", "hold_profit_float", F::Money, 80},
    {"HedgeType", 10, "投机套保", "hedge_type", F::HedgeIfSent, 60},
    {"ExchType", 11, "交易所", "futu_exch_type", F::Trimmed, 50},
    {"FutuAccount", 12, "交易编码", "futures_account", F::Trimmed, 80},
    {"ProfitPoint", 13, "盈亏点数", "profit_point", F::IntIfSent, 60},
};

// PreBalance is worked out backwards as post_balance minus occur_balance, so 800 after a movement
// of -200 gives 1000 before it. Summary is the column whose text writeRow rewrites for the English
// interface; that rule tests for the field name "remark" and this grid's name, so changing either
// one stops it.
constexpr TQueryColumn kCurrent[] = {
    {"SerialNo", 0, "流水号", "serial_no", F::Plain, 80},
    {"EventType", 1, "业务标志", "business_flag", F::Plain, 60},
    {"EventName", 2, "业务名称", "business_name", F::MsgTrimmed, 80},
    {"PreBalance", 3, "发生前金额", nullptr, F::PreBalance, 90},
    {"OccurBala", 4, "发生金额", "occur_balance", F::Money, 90},
    {"PostBala", 5, "发生后金额", "post_balance", F::Money, 90},
    {"Summary", 6, "摘要", "remark", F::Trimmed, 260},
};

// Remark reads cancel_info and Status reads entrust_name, so neither is touched by the English
// rewriting of the field named remark.
constexpr TQueryColumn kBankReq[] = {
    {"TransTime", 0, "转帐时间", "entrust_time", F::Time6, 70},
    {"SerialNo", 1, "期货流水", "entrust_no", F::Trimmed, 70},
    {"TransName", 2, "转帐类型", "trans_name", F::DictTrimmed, 100},
    {"Status", 3, "状态", "entrust_name", F::DictTrimmed, 70},
    {"OccurBala", 4, "转帐金额", "occur_balance", F::Money, 90},
    {"Remark", 5, "备注", "cancel_info", F::Trimmed, 160},
    {"BankName", 6, "处理银行", "bank_name", F::Trimmed, 90},
};

// The last three columns have Width 0 and no header: they keep the translated treat_status and the
// trimmed draw_type and bank_no in the row without showing them.
constexpr TQueryColumn kPreService[] = {
    {"SerialNo", 0, "流水号", "serial_no", F::Trimmed, 60},
    {"OccurDate", 1, "申请日期", "curr_date", F::Trimmed, 70},
    {"PreType", 2, "预约类型", "draw_type_name", F::DictTrimmed, 70},
    {"OccurMoney", 3, "预约金额", "max_balance", F::Money, 90},
    {"PreDate", 4, "预约日期", "precont_date", F::Trimmed, 70},
    {"DoneDate", 5, "执行日期", "execute_date", F::Trimmed, 70},
    {"EndDate", 6, "有效日期", "valid_date", F::Trimmed, 70},
    {"Status", 7, "状态", "treat_status_name", F::DictTrimmed, 70},
    {"Remark", 8, "备注", "remark", F::Trimmed, 120},
    {"treat_status", 9, "", "treat_status", F::DictTrimmed, 0},
    {"DrawType", 10, "", "draw_type", F::Trimmed, 0},
    {"BankNo", 11, "", "bank_no", F::Trimmed, 0},
};

// Same columns as kQueryEntrust with EntrustDate put in front, so each shared column's Tag is one
// higher: EntrustNo is 1 there and 2 here. The amounts use Int0, which rounds, where Int cuts off:
// 2.7 would read 3 here and 2 there.
constexpr TQueryColumn kHisEntrust[] = {
    {"EntrustDate", 0, "委托日期", "init_date", F::Plain, 70},
    {"EntrustTime", 1, "委托时间", "entrust_time", F::Time6, 65},
    {"EntrustNo", 2, "委托号", "entrust_no", F::Plain, 60},
    {"ContractCode", 3, "合约", "contract_code", F::Plain, 70},
    {"EntrustBS", 4, "买卖", "entrust_bs", F::BS, 45},
    {"EntrustKP", 5, "开平", "futures_direction", F::KP, 45},
    {"EntrustPrice", 6, "委托价", "futu_entrust_price", F::Price, 70},
    {"EntrustAmount", 7, "委托量", "entrust_amount", F::Int0, 55},
    {"RealAmount", 8, "成交量", "business_amount", F::Int0, 55},
    {"AvgPrice", 9, "成交均价", nullptr, F::Average, 70},
    {"Status", 10, "状态", "status_name", F::Dict, 60},
    {"FrozenFare", 11, "冻结资金", "hold_balance", F::Money, 80},
    {"Hedge", 12, "投保", "hedge_type", F::Hedge, 45},
    {"ConfirnSerial", 13, "确认号", "confirm_no", F::Plain, 110},
    {"ForceCloseReason", 14, "强平原因", "forceclose_reason_name", F::Plain, 70},
    {"ErrorMsg", 15, "说明", "error_message", F::Dict, 120},
    {"EntrustProperty", 16, "委托属性", "futu_entrust_prop", F::Prop, 60},
    {"WeaveType", 17, "订单类型", "weave_type", F::Weave, 60},
    {"ArbitCode", 18, "组合合约", "arbitrage_code", F::Trimmed, 120},
    {"FutuAccount", 19, "交易编码", "futures_account", F::Trimmed, 80},
};

// RealPrice reads open_drop_price, while kBusiness reads futu_business_price. Int10 pads the
// amount on the left to ten characters, so 5 becomes nine blanks and a 5.
constexpr TQueryColumn kHisBusiness[] = {
    {"RealNo", 0, "成交编号", "futu_business_no", F::Plain, 70},
    {"RealDate", 1, "成交日期", "init_date", F::Plain, 70},
    {"RealTime", 2, "成交时间", "business_time", F::Time6, 65},
    {"EntrustNo", 3, "委托号", "entrust_no", F::Plain, 60},
    {"ContractCode", 4, "合约", "contract_code", F::Plain, 70},
    {"EntrustBS", 5, "买卖", "entrust_bs", F::BS, 45},
    {"EntrustKP", 6, "开平", "futures_direction", F::KP, 45},
    {"RealPrice", 7, "成交价", "open_drop_price", F::Price, 70},
    {"RealAmount", 8, "成交量", "business_amount", F::Int10, 70},
    {"FareFee", 9, "手续费", "frozen_fare", F::Money, 70},
    {"FutuAccount", 10, "交易编码", "futures_account", F::Trimmed, 80},
};

// TransTime is only trimmed, so the time appears as the answer sends it, whereas kBankReq formats
// the same field as hh:mm:ss.
constexpr TQueryColumn kHisBank[] = {
    {"SerialNo", 0, "流水号", "entrust_no", F::Plain, 60},
    {"TransDate", 1, "转帐日期", "init_date", F::Plain, 70},
    {"TransName", 2, "转帐类型", "trans_name", F::Dict, 70},
    {"Status", 3, "状态", "entrust_name", F::Dict, 70},
    {"OccruBala", 4, "转帐金额", "occur_balance", F::Money, 90},
    {"BankName", 5, "银行", "bank_name", F::Plain, 90},
    {"Remark", 6, "备注", "cancel_info", F::Plain, 140},
    {"MoneyName", 7, "币种", "money_name", F::Trimmed, 50},
    {"TransTime", 8, "转帐时间", "entrust_time", F::Trimmed, 70},
};

// Written by their own fills (by hedge type, from the parked-order store).
constexpr TQueryColumn kLockHold[] = {
    {"EntrustCode", 0, "合约", nullptr, F::Plain, 80},
    {"BHoldAmount", 1, "买持仓", nullptr, F::Plain, 60},
    {"SHoldAmount", 2, "卖持仓", nullptr, F::Plain, 60},
    {"Hedge", 3, "投保", nullptr, F::Plain, 0},
    {"TodayBuyOpen", 4, "", nullptr, F::Plain, 0},
    {"TodaySellOpen", 5, "", nullptr, F::Plain, 0},
};

// No column names an answer field, so this grid must not be sent through writeRow, which would
// pass the null Field on as a field name.
constexpr TQueryColumn kPreEntrust[] = {
    {"Selected", 0, "选择", nullptr, F::Plain, 40},
    {"PreEntrustNo", 1, "编号", nullptr, F::Plain, 45},
    {"ContractCode", 2, "合约", nullptr, F::Plain, 70},
    {"EntrustBS", 3, "买卖", nullptr, F::Plain, 45},
    {"EntrustKP", 4, "开平", nullptr, F::Plain, 70},
    {"EntrustPrice", 5, "委托价", nullptr, F::Plain, 70},
    {"EntrustAmount", 6, "委托量", nullptr, F::Plain, 55},
    {"Hedge", 7, "投保", nullptr, F::Plain, 45},
    {"EntrustTime", 8, "预埋时间", nullptr, F::Plain, 65},
    {"FutuAccount", 9, "交易编码", nullptr, F::Plain, 80},
    {"Status", 10, "状态", nullptr, F::Plain, 60},
};

// The headers are empty although the columns are visible: Width 0 hides a column in these tables,
// not an empty Header. Fund answers go to TFundGrid::Fill, so no answer field is named here.
constexpr TQueryColumn kFund[] = {
    {"Label1", 0, "", nullptr, F::Plain, 110},
    {"Value1", 1, "", nullptr, F::Plain, 110},
    {"Label2", 2, "", nullptr, F::Plain, 110},
    {"Value2", 3, "", nullptr, F::Plain, 190},
};

// The size is written by hand: an extra entry does not compile, and removing one without lowering
// the number leaves a last entry with a null Grid. The spans point at the constant arrays above,
// which live as long as the program. Deals and holdings take their paging position from
// futu_position_str, the other paged grids from position_str.
const std::array<TQueryGridTable, 14> kTables{{
    {"AdvGridEntrust", kEntrust, "position_str"},
    {"AdvGridQueryEntrust", kQueryEntrust, "position_str"},
    {"AdvGridQueryBusin", kBusiness, "futu_position_str"},
    {"AdvGridQueryHold", kHold, "futu_position_str"},
    {"AdvGridQueryHoldF", kHold, "futu_position_str"},
    {"AdvGridQueryCurrent", kCurrent, "position_str"},
    {"AdvGridBankReq", kBankReq, "position_str"},
    {"AdvGridPreService", kPreService, "position_str"},
    {"AdvGridQueryHisEntrust", kHisEntrust, "position_str"},
    {"AdvGridQueryHisBusin", kHisBusiness, "position_str"},
    {"AdvGridQueryHisBank", kHisBank, nullptr},
    {"AdvGrid_LockHold", kLockHold, nullptr},
    {"AdvGridPreEntrust", kPreEntrust, nullptr},
    {"AdvGridQueryFund", kFund, nullptr},
}};

} // namespace

namespace QueryGridColumns {

// Scans kTables for an exact, case-sensitive match. The result points into the constant table, so
// it stays valid and must not be freed.
const TQueryGridTable* Find(const QString& gridName) {
    for (const auto& t : kTables)
        if (gridName == QLatin1String(t.Grid))
            return &t;
    return nullptr;
}

// The result keeps the table's order, and its strings are built from the table's text, so the
// caller may change the columns without touching the table.
std::vector<TGridColumn> Make(const TQueryGridTable& table) {
    std::vector<TGridColumn> columns;
    columns.reserve(table.Columns.size());
    for (const auto& c : table.Columns) {
        TGridColumn col;
        col.Name = QString::fromLatin1(c.Name);
        col.Tag = c.Tag;
        // Headers hold Chinese text in UTF-8, so reading them as Latin-1, as is done for the plain
        // ASCII Name, would garble them.
        col.Header = QString::fromUtf8(c.Header);
        col.Width = c.Width;
        // Forms listed here are aligned right so that their digits line up; the rest keep
        // TGridColumn's own alignment. A new numeric form has to be added by hand, because the
        // default branch takes it silently.
        switch (c.Form) {
        case TFieldForm::Price:
        case TFieldForm::Money:
        case TFieldForm::Int:
        case TFieldForm::Int10:
        case TFieldForm::Int10Trim:
        case TFieldForm::Int0:
        case TFieldForm::Average:
        case TFieldForm::HisOpen:
        case TFieldForm::PreBalance:
            col.Alignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        default:
            break;
        }
        columns.push_back(col);
    }
    return columns;
}

} // namespace QueryGridColumns
