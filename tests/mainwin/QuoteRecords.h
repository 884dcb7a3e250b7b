/*
 * Builds plausible quote records from a few numbers, deriving the other prices from them, so that
 * a test names just the values it cares about. bytesOf then gives a record's raw bytes, as a push
 * would carry them.
 */
#pragma once
// Quote records for the price grid and depth frame tests, zero-filled like the pushes.

#include "comm/uPushRecords.h"
#include "platform/Gbk.h"

#include <cstring>

// For a last price of 3510 and the default settlement of 3500, Direction is 10, bid and ask are
// 3509 and 3511, and the limits 3675 and 3325. A settlement of 0 gives Direction 0 and limits of
// 0.
inline THqRecord quote(const char* code, double last, double preSettle = 3500) {
    THqRecord r;
    std::memset(&r, 0, sizeof r);
    gbk::toField(r.Code, sizeof r.Code, QString::fromLatin1(code));
    r.CurrentPrice = last;
    r.PreSquarePrice = preSettle;
    r.Direction = preSettle != 0 ? last - preSettle : 0;
    r.BuyPrice1 = last - 1;
    r.BuyAmount1 = 10;
    r.SellPrice1 = last + 1;
    r.SellAmount1 = 12;
    r.OpenPrice = preSettle;
    r.High = last + 5;
    r.Low = last - 5;
    r.AvgPrice = last;
    r.RealAmount = 1000;
    r.UnRealAmount = 5000;
    r.PreUnRealAmount = 5000;
    r.UpLimitPrice = preSettle * 1.05;
    r.DownLimitPrice = preSettle * 0.95;
    std::memcpy(r.ExchType, "F1", 2);
    return r;
}

inline QByteArray bytesOf(const THqRecord& r) {
    // Copies the bytes, so the array may outlive the record.
    return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
}

inline TArbiHqRecord arbiQuote(const char* code, double buy, double sell, char kind = '1') {
    TArbiHqRecord r;
    std::memset(&r, 0, sizeof r);
    gbk::toField(r.Code, sizeof r.Code, QString::fromLatin1(code));
    r.ArbiType = kind;
    r.BuyPrice = buy;
    r.BuyAmount = 3;
    r.SellPrice = sell;
    r.SellAmount = 4;
    r.High = sell + 2;
    r.Low = buy - 2;
    r.UpLimitPrice = 100;
    r.DownLimitPrice = -100;
    return r;
}
