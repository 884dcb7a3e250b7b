/*
 * Gives the cursor its cell table, taken once from a reader or dataset, and holds the number rules
 * behind the inline fast paths. intOf and unitsOf try the many-digits-at-once readers first and
 * come to slowInt or slowUnits only when those refuse, so a refusal there is not yet an answer,
 * while a false from here is final.
 */
#include "foundation/BizCursor.h"

#include "foundation/BizNameIndex.h"
#include "foundation/BizPacketImpl.h"
#include "foundation/BizValue.h"
#include "platform/Gbk.h"

#include <limits>

namespace {

// Every reader and dataset the codec makes holds its cells in a table; one cast per cursor
// (per packet read), not per cell.
template <class Own, class Abstract> BizCellTable tableOf(const Abstract& from) {
    BizCellTable table;
    const auto* own = dynamic_cast<const Own*>(&from);
    // An object of another class gives an empty table, hence a cursor with no rows and no columns.
    if (!own || !own->GetCellTable(table))
        table = BizCellTable{};
    return table;
}

} // namespace

namespace biz_text {

// "-12.5" with 3 decimals runs -1, -12, -125, then two padding zeros make -12500; without the
// minus the sign is turned at the end. out is written only on success.
bool parseUnits(QByteArrayView text, int decimals, std::int64_t& out) {
    if (decimals < 0 || decimals > 18)
        return false;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    // Accumulated as a negative number, whose range reaches the lowest 64-bit value.
    constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t units = 0;
    bool any = false;
    const auto addDigit = [&units](int digit) {
        // Division rounds toward zero, so this is the exact limit: at -922337203685477580 a
        // further 8 still fits and gives the lowest value, while a 9 is refused.
        if (units < (kLowest + digit) / 10)
            return false;
        units = units * 10 - digit;
        return true;
    };
    for (; p < end && unsigned(*p - '0') <= 9; ++p) {
        if (!addDigit(*p - '0'))
            return false;
        any = true;
    }
    int taken = 0;
    if (p < end && *p == '.') {
        ++p;
        for (; p < end && unsigned(*p - '0') <= 9; ++p) {
            any = true;
            if (taken < decimals) {
                if (!addDigit(*p - '0'))
                    return false;
                ++taken;
            } else if (*p != '0') {
                return false; // a digit below the unit: not exact
            }
        }
    }
    // Refuses trailing characters and texts without a digit, such as "." or "-"; ".5" and "5."
    // both pass.
    if (p != end || !any)
        return false;
    for (; taken < decimals; ++taken) {
        if (!addDigit(0))
            return false;
    }
    if (negative) {
        out = units;
        return true;
    }
    // The lowest value has no positive counterpart in 64 bits, so negating it would overflow.
    if (units == kLowest)
        return false;
    out = -units;
    return true;
}

} // namespace biz_text

BizCursor::BizCursor(const TBizUnpacker& reader) : table_(tableOf<BizUnpackerBase>(reader)) {}

BizCursor::BizCursor(const TBizDataset& dataset) : table_(tableOf<TBizDatasetImpl>(dataset)) {}

int BizCursor::Column(QAnyStringView name) const {
    if (!table_.names)
        return -1;
    const int i = table_.names->find(name);
    return i < table_.fieldCount ? i : -1;
}

namespace biz_cell {

bool slowInt(QByteArrayView text, std::int64_t& out) {
    // Digits with an optional minus, the form writers send, read without the general parser;
    // 18 digits cannot overflow.
    const char* p = text.data();
    const char* end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // Reached by 17 or 18 digits, or by a cell too near the packet's start for a 16-byte load. An
    // empty text, a lone minus and longer numbers go to parseInt64.
    if (p < end && end - p <= 18) {
        std::int64_t v = 0;
        const char* q = p;
        for (; q < end && unsigned(*q - '0') <= 9; ++q)
            v = v * 10 + (*q - '0');
        if (q == end) {
            out = negative ? -v : v;
            return true;
        }
    }
    return biz_text::parseInt64(text, out);
}

// Also serves 8 to 18 decimals, which plainUnits does not take.
bool slowUnits(QByteArrayView text, int decimals, std::int64_t& out) {
    return biz_text::parseUnits(text, decimals, out);
}

} // namespace biz_cell

QString BizCursor::Text(int column) const {
    return gbk::decode(Bytes(column));
}

void BizCursor::TextInto(QString& text, int column) const {
    gbk::decodeInto(text, Bytes(column));
}
