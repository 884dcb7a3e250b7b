#pragma once
// The date rules of the history queries. Messages are untranslated (error icon,
// caption "操作提示").

#include <QDate>
#include <QString>

enum class THistoryKind { Orders = 0, Deals = 1, Transfers = 2 };

// tradingDate: yyyymmdd, 0 when not known. Empty when the dates pass.
QString ValidateHistoryDates(THistoryKind kind, const QDate& start, const QDate& end, int tradingDate);

inline int DateNumber(const QDate& d) {
    return d.year() * 10000 + d.month() * 100 + d.day();
}
