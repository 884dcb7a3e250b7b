/*
 * Keeps settings as text in one map keyed by section and key; integers are stored as decimal
 * digits and parsed again on each read, so either getter can read what either setter wrote.
 */
#include "BusConfig.h"

#include <algorithm>
#include <charconv>

namespace k3sdk {

namespace {
const std::string& empty() {
    static const std::string e;
    return e;
}
} // namespace

int BusConfig::SetStringValue(const char* section, const char* key, const char* value) {
    if (!section || !key)
        return -1;
    values_[{section, key}] = value ? value : "";
    return 0;
}

int BusConfig::SetIntValue(const char* section, const char* key, int value) {
    if (!section || !key)
        return -1;
    // The longest int, -2147483648, needs 11 characters, so the conversion always fits.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    values_[{section, key}] = std::string(buf, r.ptr);
    return 0;
}

const char* BusConfig::GetStringValue(const char* section, const char* key) const {
    if (!section || !key)
        return "";
    auto it = values_.find({section, key});
    // The pointer leads into the stored string: setting the same key again may invalidate it.
    return it == values_.end() ? "" : it->second.c_str();
}

int BusConfig::GetIntValue(const char* section, const char* key, int defaultValue) const {
    const char* text = GetStringValue(section, key);
    const char* end = text + std::char_traits<char>::length(text);
    int value = 0;
    auto r = std::from_chars(text, end, value);
    // The whole text must be one number in int range: "12x" or " 12" gives defaultValue.
    return (r.ec == std::errc() && r.ptr == end && r.ptr != text) ? value : defaultValue;
}

std::string BusConfig::text(const std::string& section, const std::string& key) const {
    auto it = values_.find({section, key});
    return it == values_.end() ? empty() : it->second;
}

int BusConfig::heartbeatMs() const {
    const std::string t = text("k3sdk", "heartbeat_time");
    double seconds = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), seconds);
    // The negated test also catches NaN; more than a day falls back to 30 s, which keeps the
    // product below within int.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !(seconds > 0) || seconds > 86400)
        seconds = 30;
    // "0.5" gives 500; "0.001" gives 1, raised to 20.
    return std::max(20, int(seconds * 1000));
}

} // namespace k3sdk
