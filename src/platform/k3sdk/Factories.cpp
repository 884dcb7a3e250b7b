/*
 * Makes the library's configuration, connection and message objects, each handed over as an
 * interface pointer that the caller owns. A configuration that is a BusConfig reaches its
 * connection as that concrete type.
 */
#include "BusConfig.h"
#include "BusConnection.h"
#include "EsbMessage.h"

std::unique_ptr<k3sdk::IConfigInterface> NewConfig() {
    return std::make_unique<k3sdk::BusConfig>();
}

std::unique_ptr<k3sdk::IConnectionInterface> NewConnection(const k3sdk::IConfigInterface& config) {
    // Configurations made elsewhere are copied key by key through the interface.
    if (const auto* own = dynamic_cast<const k3sdk::BusConfig*>(&config))
        return std::make_unique<k3sdk::BusConnection>(*own);
    return std::make_unique<k3sdk::BusConnection>(k3sdk::BusConfig());
}

std::unique_ptr<k3sdk::IESBMessage> NewESBMessage() {
    return std::make_unique<k3sdk::EsbMessage>();
}
