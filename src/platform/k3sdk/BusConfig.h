#pragma once
// The configuration object: sections of keys with text values, copied into each connection.

#include "K3SDK.h"

#include <map>
#include <string>
#include <utility>

namespace k3sdk {

class BusConfig final : public IConfigInterface {
public:
    int SetStringValue(const char* section, const char* key, const char* value) override;
    int SetIntValue(const char* section, const char* key, int value) override;
    const char* GetStringValue(const char* section, const char* key) const override;
    int GetIntValue(const char* section, const char* key, int defaultValue) const override;

    std::string text(const std::string& section, const std::string& key) const;
    // The heartbeat interval in milliseconds: "heartbeat_time" seconds, decimals allowed;
    // 30 s when missing or not a positive number, never below 20 ms.
    int heartbeatMs() const;

private:
    std::map<std::pair<std::string, std::string>, std::string> values_;
};

} // namespace k3sdk
