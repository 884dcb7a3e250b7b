#pragma once
// Reading the fields of an answer's current row by name. A field the answer does not carry
// reads as empty text and as no number.

#include <QString>
#include <cstdint>
#include <optional>

class TBizField;
class TBizUnpacker;

namespace AnswerFields {

QString text(TBizUnpacker& answer, const char* name);    // trimmed
QString rawText(TBizUnpacker& answer, const char* name); // as delivered
bool has(TBizUnpacker& answer, const char* name);
std::optional<double> number(TBizUnpacker& answer, const char* name);
std::optional<std::int64_t> integer(TBizUnpacker& answer, const char* name);
// A field resolved once for a loop over the rows: it follows the cursor, so reading it on
// each row costs no name lookup. nullptr when the answer does not carry the field; the
// readers below take it as the name-taking ones take a missing name.
TBizField* column(TBizUnpacker& answer, const char* name);
QString text(const TBizField* field);    // trimmed
QString rawText(const TBizField* field); // as delivered
std::optional<double> number(const TBizField* field);
std::optional<std::int64_t> integer(const TBizField* field);

// The trimmed text of a field in the answer's last row (a paging cursor); the reader is left
// on its first row. Empty for an answer without rows.
QString lastRowText(TBizUnpacker& answer, const char* name);

} // namespace AnswerFields
