#pragma once
// The margin list's filter over the contract list (lines of BailInfo.csv: exchange code,
// then the seven columns from "合约代码" to "保证金比例").

#include <QString>
#include <QStringList>

// "F1" "郑州", "F2" "大连", "F3" "上海", "F4" "中金" (dictionary-translated); else empty.
QString ExchangeName(const QString& code);

struct TBailFilter {
    QString Exchange; // the exchange filter's text; "全部" (translated) takes every exchange
    QString AllText;  // the translated "全部"
    int Field = 0;    // 0 "合约代码" ... 6 "保证金比例"
    QString Value;    // as typed; trimmed and upper-cased by the filter
    bool English = false;
};

// The grid rows (eight cells each: exchange name, the seven columns) of the lines taken.
QList<QStringList> FilterBailLines(const QStringList& lines, const TBailFilter& filter);
