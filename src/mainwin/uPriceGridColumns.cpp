/*
 * Supplies the starting columns of two price grids, one for single contracts and one for two-leg
 * combinations. Each is a table of name, tag, header and width that a shared helper turns into
 * grid columns in the order listed. The tag identifies a column and is separate from its place, so
 * columns can be reordered here without renumbering.
 */
#include "uPriceGridColumns.h"

#include "TGridModel.h"

namespace PriceGridColumns {

namespace {

// The name is read as Latin-1 and must stay plain ASCII; the header is read as UTF-8 and may hold
// Chinese.
struct Def {
    const char* name;
    int tag;
    const char* header;
    int width; // 0: not shown
};

std::vector<TGridColumn> make(std::initializer_list<Def> defs) {
    std::vector<TGridColumn> columns;
    for (const Def& d : defs) {
        TGridColumn c;
        c.Name = QString::fromLatin1(d.name);
        c.Tag = d.tag;
        c.Header = QString::fromUtf8(d.header);
        c.Width = d.width;
        // Tags 0 and 1 hold codes and names in both tables and are left-aligned; every other
        // column goes right, so digits line up.
        c.Alignment = d.tag <= 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter;
        columns.push_back(c);
    }
    return columns;
}

} // namespace

// Tags run from 0 to 36 without a repeat, but not in order: HoldChange has 36 and stands before
// BuyPrice2 with 16. A new column needs an unused tag. The columns of width 0 still exist in the
// grid and can hold values, such as price levels 2 to 5; of these hidden ones, the two limit
// prices and preClosePrice also carry a header text.
std::vector<TGridColumn> ContractColumns() {
    return make({
        {"Code", 0, "合约代码", 70},        {"CodeName", 1, "合约名称", 80},     {"CurrentPrice", 2, "最新价", 65},
        {"BuyPrice1", 3, "买价", 65},        {"BuyAmount1", 4, "买量", 50},       {"SellPrice1", 5, "卖价", 65},
        {"SellAmount1", 6, "卖量", 50},      {"RealAmount", 7, "成交量", 70},     {"UnRealAmount", 8, "持仓量", 70},
        {"Direction", 9, "涨跌", 55},        {"DirectionRange", 10, "涨跌幅", 60}, {"HighPrice", 11, "最高", 65},
        {"LowPrice", 12, "最低", 65},        {"AvgPrice", 13, "均价", 80},        {"OpenPrice", 14, "开盘价", 65},
        {"PreSquarePrice", 15, "昨结算", 65}, {"UpLimitPrice", 32, "涨停价", 0},   {"DownLimitPrice", 33, "跌停价", 0},
        {"preClosePrice", 35, "昨收盘", 0},  {"HoldChange", 36, "增减仓", 60},
        {"BuyPrice2", 16, "", 0},            {"BuyAmount2", 17, "", 0},           {"BuyPrice3", 18, "", 0},
        {"BuyAmount3", 19, "", 0},           {"BuyPrice4", 20, "", 0},            {"BuyAmount4", 21, "", 0},
        {"BuyPrice5", 22, "", 0},            {"BuyAmount5", 23, "", 0},           {"SellPrice2", 24, "", 0},
        {"SellAmount2", 25, "", 0},          {"SellPrice3", 26, "", 0},           {"SellAmount3", 27, "", 0},
        {"SellPrice4", 28, "", 0},           {"SellAmount4", 29, "", 0},          {"SellPrice5", 30, "", 0},
        {"SellAmount5", 31, "", 0},          {"ExchType", 34, "", 0},
    });
}

// The tags are a separate set from those of ContractColumns: 3 is BuyPrice here and BuyPrice1
// there, but 2 is ArbiType here and CurrentPrice there, so a tag means nothing without its grid.
// LastPrice has tag 23 yet stands fourth.
std::vector<TGridColumn> ArbiColumns() {
    return make({
        {"FirstCode", 0, "第一腿", 70},        {"SecondCode", 1, "第二腿", 70},       {"ArbiType", 2, "组合类型", 65},
        {"LastPrice", 23, "最新价", 65},       {"BuyPrice", 3, "买价", 65},           {"BuyAmount", 4, "买量", 50},
        {"SellPrice", 5, "卖价", 65},          {"SellAmount", 6, "卖量", 50},         {"TotalBuyAmount", 7, "总买量", 60},
        {"TotalSellAmount", 8, "总卖量", 60},  {"HighPrice", 9, "最高价", 65},        {"LowPrice", 10, "最低价", 65},
        {"UpLimitPrice", 11, "涨停价", 65},    {"DownLimitPrice", 12, "跌停价", 65},  {"Code", 13, "", 0},
        {"ExchType", 14, "", 0},               {"BuyPrice_Clear", 15, "", 0},         {"BuyAmount_Clear", 16, "", 0},
        {"SellPrice_Clear", 17, "", 0},        {"SellAmount_Clear", 18, "", 0},       {"BuyPrice_Last", 19, "", 0},
        {"BuyAmount_Last", 20, "", 0},         {"SellPrice_Last", 21, "", 0},         {"SellAmount_Last", 22, "", 0},
        {"LastPrice_Last", 24, "", 0},
    });
}

} // namespace PriceGridColumns
