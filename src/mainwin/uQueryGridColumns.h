#pragma once
// The column tables of the query grids, as data: per column its Name, Tag, header, the
// answer field it shows and how the field is written. The fills, the grid set-up and the
// CSV export all read these tables, so a column is declared once.

#include <QString>
#include <span>
#include <vector>

struct TGridColumn;

enum class TFieldForm {
    Plain,       // as the answer gives it
    Trimmed,     // surrounding blanks removed
    Dict,        // translated as a dictionary word
    DictTrimmed, // trimmed, then translated
    MsgTrimmed,  // trimmed, then translated as a message
    BS,          // buy/sell name, translated
    KP,          // open/close name, translated
    Price,       // the contract's decimals
    Money,       // two decimals with thousands commas
    Int,         // decimal integer
    Int10,       // integer right-aligned in ten characters
    Int10Trim,   // the same, trimmed
    Int0,        // integer without decimals ("%.0f")
    Time6,       // left-padded with "0" to six digits and shown hh:mm:ss
    Hedge,       // "投机"/"套保"; other numbers leave the cell; unreadable counts as 0
    HedgeIfSent, // the same, only when the answer has the field
    Average,     // business_balance / business_amount / amount_per_hand as a price
    Prop,        // order property name
    Weave,       // order kind name
    HisOpen,     // enable_amount - today_open_amount
    PreBalance,  // post_balance - occur_balance, money
    IntIfSent,   // decimal integer when the answer has the field, else empty
};

struct TQueryColumn {
    const char* Name;
    int Tag;
    const char* Header; // UTF-8; empty for a column the user never sees
    const char* Field;  // answer field; null when the column is not filled from the answer
    TFieldForm Form;
    int Width;
};

struct TQueryGridTable {
    const char* Grid;              // component name
    std::span<const TQueryColumn> Columns;
    const char* CursorField;       // paging position of a row; null when the grid keeps none
};

namespace QueryGridColumns {

// The table of a grid by component name; null for a grid without one.
const TQueryGridTable* Find(const QString& gridName);
// The grid's columns, ready for TGridModel::SetColumns.
std::vector<TGridColumn> Make(const TQueryGridTable& table);

} // namespace QueryGridColumns
