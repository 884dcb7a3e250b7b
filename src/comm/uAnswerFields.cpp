#include "uAnswerFields.h"

#include "foundation/BizPacket.h"

namespace AnswerFields {

namespace {
TBizField* field(TBizUnpacker& answer, const char* name) {
    if (!answer.FieldExists(QLatin1String(name)))
        return nullptr;
    return answer.GetField(QLatin1String(name));
}
} // namespace

QString text(TBizUnpacker& answer, const char* name) {
    return rawText(answer, name).trimmed();
}

QString rawText(TBizUnpacker& answer, const char* name) {
    TBizField* f = field(answer, name);
    return f ? f->AsString() : QString();
}

bool has(TBizUnpacker& answer, const char* name) {
    return answer.FieldExists(QLatin1String(name));
}

std::optional<double> number(TBizUnpacker& answer, const char* name) {
    TBizField* f = field(answer, name);
    if (!f)
        return std::nullopt;
    bool ok = false;
    const double value = f->AsDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<std::int64_t> integer(TBizUnpacker& answer, const char* name) {
    TBizField* f = field(answer, name);
    if (!f)
        return std::nullopt;
    bool ok = false;
    const std::int64_t value = f->AsInt64(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

QString lastRowText(TBizUnpacker& answer, const char* name) {
    QString value;
    for (answer.First(); !answer.Eof(); answer.Next())
        value = text(answer, name);
    answer.First();
    return value;
}

} // namespace AnswerFields
