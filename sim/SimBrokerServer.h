#pragma once
// simbroker embedded: the trading core, the site server, the trade and push servers on our
// bus and the market clock, on 127.0.0.1 only. Tests and the simbroker program start one, read its
// ports, steer it through control() and the hooks below, and observe its journal.
//
//   sim::SimBrokerServer server(sim::SimConfig::loadDefault());
//   server.start();                       // ephemeral ports unless the options say otherwise
//   connect a bus client to server.tradePort() / server.pushPort() ...
//   server.script().delay(1004, 2000);      // or control().setRule() for bus-level failures
//   server.control().waitForRequest(1004, 5000);

#include "MarketClock.h"
#include "PushServer.h"
#include "ServerControl.h"
#include "SimAccountServices.h"
#include "SimBroker.h"
#include "TradeFunctions.h"
#include "TradeServer.h"

#include "site/SiteServer.h"

#include <memory>
#include <optional>

namespace sim {

struct SimBrokerOptions {
    std::optional<int> sitePort;  // default: the configuration's port (0: ephemeral)
    std::optional<int> tradePort;
    std::optional<int> pushPort;
    std::optional<quint64> seed; // default: the configuration's seed
    bool runMarketClock = true;  // false: the market moves only through tickMarket()
    int pushIntervalMs = 0;      // how often the market moves and pushes; 0: the quote interval
    int quoteRate = 0;           // > 0: that many quotes a second across all contracts
    SimBroker::Clock clock;      // the real time when empty
};

class SimBrokerServer {
public:
    explicit SimBrokerServer(SimConfig config, SimBrokerOptions options = {});
    ~SimBrokerServer();
    SimBrokerServer(const SimBrokerServer&) = delete;
    SimBrokerServer& operator=(const SimBrokerServer&) = delete;

    // Listens on the three ports (the site answer names the other two) and starts the
    // market clock; false with the reason in error. A server is started once: stop() is
    // for the end of its life.
    bool start(QString* error = nullptr);
    void stop();
    quint16 tradePort() const { return trade_->port(); }
    quint16 pushPort() const { return push_->port(); }
    quint16 sitePort() const { return site_->port(); }
    // The site server: its answer follows the configuration until a test sets another.
    SiteServer& site() { return *site_; }
    // Changes one further row of the configured site answer (e.g. the update address).
    void setSiteRow(int row, const QString& text);

    SimBroker& broker() { return *broker_; }
    ServerControl& control() { return control_; }
    // The trade server's function table (extend before start()) and its sessions.
    TradeDispatch& tradeFunctions() { return trade_->dispatch(); }
    TradeFunctions& coreFunctions() { return *functions_; }
    SimAccountServices& services() { return *services_; }
    // Scripted answers per function number (refusal, silence, delay) on both servers.
    SimScript& script() { return services_->script(); }
    TradeServer& trade() { return *trade_; }
    PushServer& push() { return *push_; }

    // Market: one step now (pushes what changed), burst mode, the push interval (the
    // market moves at it too), the quote rate (quotes a second; 0 back to steps).
    void tickMarket() { clock_->tickNow(); }
    void setBurst(bool on) { broker_->setBurst(on); }
    void setPushInterval(int ms);
    void setQuoteRate(int perSecond) { broker_->setQuoteRate(perSecond); }

    // Connections of a channel: cut all now, refuse new ones, pause the heartbeats.
    void dropConnections(Channel channel);
    // The trade server restarts: its connections are cut and it knows no session any more.
    void restartTrade();
    void setRefuseConnections(Channel channel, bool refuse) {
        control_.setRefuseConnections(channel, refuse);
    }
    void setHeartbeatsPaused(Channel channel, bool paused);

private:
    SimBrokerOptions options_;
    ServerControl control_;
    std::unique_ptr<SimBroker> broker_;
    std::unique_ptr<TradeFunctions> functions_;
    std::unique_ptr<SimAccountServices> services_;
    std::unique_ptr<PushServer> push_;
    std::unique_ptr<TradeServer> trade_;
    std::unique_ptr<MarketClock> clock_;
    std::unique_ptr<SiteServer> site_;
    SiteAnswerRows siteRows_;
    int sitePort_ = 0;
    bool started_ = false;
};

} // namespace sim
