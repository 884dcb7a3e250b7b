#pragma once
// simbroker as an update peer: one folder of update files ("Download/update.txt" and the
// ".Zzip" files below "Download") served by the update web server and by the update
// service, on the configured ports, with the service's list read from the same update.txt
// the web server serves, so that both ways offer the same files.

#include "UpdateService.h"
#include "UpdateWebServer.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace sim {

// The entries of an update.txt (name and version of each listed file); nullopt when the
// text holds no list.
std::optional<QList<UpdateService::Entry>> ReadUpdateList(const QByteArray& updateTxt);

class UpdatePeer {
public:
    explicit UpdatePeer(QString folder);
    ~UpdatePeer();

    // Listens on 127.0.0.1 (port 0: an ephemeral one) and gives the service the list of
    // update.txt (none without the file); false with the reason in error.
    bool start(int httpPort, int servicePort, QString* error);

    // The update address the site names for an update type: "1" (and any other) the web
    // server's base address, "2" the service's address and port, "3" the service's port
    // alone (the client puts the address it asked the site at in front).
    QString addressFor(const QString& updateType) const;

    UpdateWebServer& web() { return *web_; }
    UpdateService& service() { return *service_; }

private:
    QString folder_;
    std::unique_ptr<UpdateWebServer> web_;
    std::unique_ptr<UpdateService> service_;
};

// Makes the site answer of server (a SimBrokerServer) name peer as the update address of the
// configured update type, unless an address is configured. A configured version refusal
// stays the site's answer, now naming the peer. (A template, so that this library needs
// nothing of the brokerage.)
template <class Server> void AnnounceUpdatePeer(Server& server, const UpdatePeer& peer) {
    const auto& site = server.broker().config().site;
    if (site.refuseVersion)
        server.site().setRefusal(
            site.minVersion, site.updateOffered ? QStringLiteral("1") : QStringLiteral("0"), site.updateType,
            site.updateAddress.isEmpty() ? peer.addressFor(site.updateType) : site.updateAddress);
    else if (site.rows.value(9).isEmpty())
        server.setSiteRow(9, peer.addressFor(site.rows.value(8)));
}

} // namespace sim
