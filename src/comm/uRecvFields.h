#pragma once
// Reading one field of the answer's current row, as every reply handler does: texts
// trimmed unless a handler takes them as they came; an absent field reads empty.

#include "foundation/BizPacket.h"

#include <QString>
#include <optional>

namespace recv_fields {

inline QString raw(TBizUnpacker& unpacker, const char* name) {
    TBizField* field = unpacker.GetField(name);
    return field ? field->AsString() : QString();
}

inline QString text(TBizUnpacker& unpacker, const char* name) {
    return raw(unpacker, name).trimmed();
}

// A whole number; nullopt when the field is absent, empty or no number.
inline std::optional<std::int64_t> integer(TBizUnpacker& unpacker, const char* name) {
    TBizField* field = unpacker.GetField(name);
    if (!field)
        return std::nullopt;
    bool ok = false;
    const std::int64_t value = field->AsInt64(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

} // namespace recv_fields
