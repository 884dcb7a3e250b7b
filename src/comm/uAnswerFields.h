#pragma once
// Reading the fields of an answer's current row by name. A field the answer does not carry
// reads as empty text and as no number.

#include <QString>
#include <cstdint>
#include <optional>

class TBizUnpacker;

namespace AnswerFields {

QString text(TBizUnpacker& answer, const char* name);    // trimmed
QString rawText(TBizUnpacker& answer, const char* name); // as delivered
bool has(TBizUnpacker& answer, const char* name);
std::optional<double> number(TBizUnpacker& answer, const char* name);
std::optional<std::int64_t> integer(TBizUnpacker& answer, const char* name);
// The trimmed text of a field in the answer's last row (a paging cursor); the reader is left
// on its first row. Empty for an answer without rows.
QString lastRowText(TBizUnpacker& answer, const char* name);

} // namespace AnswerFields
