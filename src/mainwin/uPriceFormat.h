#pragma once
// How prices, volumes and changes are written in the grids and the depth frame. Every shown
// price of orders, deals and positions takes its contract's decimals from the contract list.

#include <QString>
#include <QStringList>
#include <cstdint>

class TPriceFormat {
public:
    TPriceFormat() = delete;

    // "-" when |x| < 0.00001, else at most three decimals without trailing zeros.
    static QString FormatValue(double value);
    // "-" for 0, else the decimal integer.
    static QString FormatCount(std::int64_t count);
    // "0.00%" for no change, "-" for a zero base, else change / base x 100 with two decimals.
    static QString FormatPercent(double change, double base);

    // Decimals shown for a contract: from the tick when it is not 0 (0.2 gives 1, 0.05 gives
    // 2), else the decimals field of the contract's line (its code equal, not merely
    // contained), read as a number from 0 to 8; 3 otherwise.
    static int PriceDecimals(const QStringList& contractLines, const QString& code, double tick);
    static QString FormatPrice(const QStringList& contractLines, const QString& code, double tick, double value);

    // A cell's text read as a number: "-", blanks and anything unreadable give fallback;
    // thousands commas and a trailing "%" are allowed.
    static double CellNumber(const QString& text, double fallback = 0);
    // A cell's text read as a whole number; anything else gives 0.
    static long long CellInteger(const QString& text);
    // A price in exact thousandths, the smallest unit a cell shows.
    static std::int64_t Thousandths(double value);
};
