#pragma once
// The check field sent last in most requests: the trading date hidden between groups of
// random digits (first digit random, second the group length G >= 2, then G digits before
// every character of the date, then 1 to 4 random digits). The server reads the date back
// with the decode below, which the tests use too.

#include <QString>
#include <optional>

// The check field of a trading date (yyyymmdd); a new random padding on every call.
QString MakeCheckField(const QString& tradingDate);

// The hidden text of a check field whose text has `length` characters (8 for a trading
// date); nullopt when the field cannot hold that many (wrong group length, too short, or
// a trailer that is not 1 to 4 digits).
std::optional<QString> DecodeCheckField(const QString& checkField, int length = 8);
