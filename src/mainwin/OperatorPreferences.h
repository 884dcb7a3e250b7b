#pragma once
// The preferences of MyTrade.ini that the operator record carries. The order book, the
// position actions and the plug-ins read them there, so the record must hold what the file
// says after the login and after every change of the preferences.

struct TROperator;
struct TUserPreferences;

// Writes every preference the record holds; the record's other members stay.
void CopyPreferencesToOperator(const TUserPreferences& preferences, TROperator& op);
