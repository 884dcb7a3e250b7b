/*
 * Looks up a field by name in the unpacked answer, then converts it; the name-taking readers go
 * through column() and hand its result, nullptr included, to the field-taking ones, so both forms
 * treat a missing field alike.
 */
#include "uAnswerFields.h"

#include "foundation/BizPacket.h"

namespace AnswerFields {

TBizField* column(TBizUnpacker& answer, const char* name) {
    if (!answer.FieldExists(QLatin1String(name)))
        return nullptr;
    return answer.GetField(QLatin1String(name));
}

QString text(const TBizField* field) {
    return rawText(field).trimmed();
}

QString rawText(const TBizField* field) {
    return field ? field->AsString() : QString();
}

std::optional<double> number(const TBizField* field) {
    if (!field)
        return std::nullopt;
    bool ok = false;
    const double value = field->AsDouble(&ok);
    // The value counts only when ok was set, so a failed conversion stays distinct from a real 0.
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<std::int64_t> integer(const TBizField* field) {
    if (!field)
        return std::nullopt;
    bool ok = false;
    const std::int64_t value = field->AsInt64(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

QString text(TBizUnpacker& answer, const char* name) {
    return text(column(answer, name));
}

QString rawText(TBizUnpacker& answer, const char* name) {
    return rawText(column(answer, name));
}

bool has(TBizUnpacker& answer, const char* name) {
    return answer.FieldExists(QLatin1String(name));
}

std::optional<double> number(TBizUnpacker& answer, const char* name) {
    return number(column(answer, name));
}

std::optional<std::int64_t> integer(TBizUnpacker& answer, const char* name) {
    return integer(column(answer, name));
}

QString lastRowText(TBizUnpacker& answer, const char* name) {
    QString value;
    const TBizField* field = column(answer, name);
    // Each row overwrites value, so the last one wins even when blank: rows "A", " B " give "B",
    // rows "A", "" give empty text.
    for (answer.First(); !answer.Eof(); answer.Next())
        value = text(field);
    // The loop ends past the last row, and the caller's earlier row position is not restored.
    answer.First();
    return value;
}

} // namespace AnswerFields
