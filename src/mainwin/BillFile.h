#pragma once
// The bill page's files: bill.prn, the last complete bill of the account (code page 936,
// CR LF, trading words translated), and the name proposed when a bill is saved.

#include <QDate>
#include <QString>

class BillFile {
public:
    static constexpr const char* kFileName = "bill.prn";

    // Replaces the file with the accumulated bill text (its line breaks as the answer gave
    // them). False when it cannot be written: the end-of-bill step then ends quietly.
    static bool Write(const QString& path, const QString& accumulated);
    // "YYYYMMDD日帐单.txt" for a day bill, "YYYYMM月帐单.txt" for a month bill.
    static QString ProposedName(bool monthly, const QDate& date);
};
