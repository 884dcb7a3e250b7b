#pragma once
// The contract list's line format and the two files of the account folder that hold
// contracts: BailInfo.csv (the whole list) and F1AC.dat to F4AC.dat (combination codes of
// one exchange). Lines are ten comma-separated fields without quoting; files are code
// page 936 with CR LF after every line.

#include "QuillmarkAccountRecords.h"

#include <QString>
#include <QStringList>
#include <optional>

// The fields of one contract as the contract-list answer delivers them (numbers as read).
struct TContractFields {
    QString ExchType;      // trimmed futu_exch_type
    QString ContractCode;  // as delivered
    QString ContractName;  // trimmed
    QString AmountPerHand; // as delivered
    double PriceStep = 0;
    double HoldUnit = 0;
    double LimitedAmount = 0;
    double OpenBailRatio = 0;
    double DropUnit = 0;
};

namespace ContractList {

// Field indexes of a contract line: plug-ins read the lines too, so the public plug-in
// interface defines them.
using namespace contractline;

// "0.###": at most three decimals, no trailing zeros, "0" for a value that rounds to zero.
QString formatDecimal3(double value);
// The general float form: at most 15 significant digits, no trailing zeros.
QString formatGeneral(double value);

// A delivered text made safe for one field: a comma becomes the full-width comma "，" and
// CR, LF and NUL become blanks, so that no text can shift the fields or split the line.
QString fieldSafe(const QString& text);

// The line of one contract.
QString formatLine(const TContractFields& contract);

// The line whose contract code (field 2) equals code, without regard to case; none when
// the list has no such line.
std::optional<QString> findLine(const QStringList& lines, const QString& code);

// The code as the list spells it: a code of more than 4 characters that stands as a whole
// field of a line (case ignored) becomes that line's contract code; anything else is
// returned trimmed and unchanged.
QString listedCode(const QStringList& lines, const QString& code);

// The trading unit of a contract line: the opening unit for open/close code "1", the
// closing unit otherwise; a missing or non-integer field, and a unit of 0 or less, count as 1.
int tradingUnit(const QString& line, const QString& direction);
// The largest multiple of unit not above amount (unit below 1 counts as 1).
long long roundDownToUnit(long long amount, int unit);

// True for "F1" to "F4", the only exchange codes that may name a file.
bool isExchangeCode(const QString& exchType);

// Writes lines to path, code page 936, CR LF after each line, replacing the file whole
// (a failed write leaves the old file). False with the reason in error.
bool saveLines(const QString& path, const QStringList& lines, QString* error = nullptr);

QString bailInfoPath(const QString& accountFolder);
// Empty when exchType is not one of "F1" to "F4".
QString arbiContractsPath(const QString& accountFolder, const QString& exchType);

} // namespace ContractList
