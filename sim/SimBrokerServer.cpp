/*
 * Builds a trading core with its trade, push and site servers and joins them by callbacks: each
 * market tick and each core event ends in a publish on the push server. The constructor only wires
 * the parts together. start() opens the push, trade and site servers in that order and undoes the
 * earlier ones when a later one fails. stop() silences the market clock before it closes the
 * servers. The trade and push servers share one control object and one script, so a rule set there
 * reaches both.
 */
#include "SimBrokerServer.h"

#include "AccountServiceFunctions.h"

#include <QDateTime>

namespace sim {

namespace {

// In rate mode without a push interval: often enough for a smooth rate, seldom enough to
// put many quotes in each push.
constexpr int kRatePushIntervalMs = 5;

// Clamping comes before the narrowing cast: 70000 becomes 65535 instead of wrapping round to 4464.
k3sdk::ServerOptions busOptions(int port, const QString& safeLevel, const QString& commPassword) {
    k3sdk::ServerOptions o;
    o.address = "127.0.0.1"; // simbroker never listens beyond the loopback
    o.port = std::uint16_t(std::clamp(port, 0, 65535));
    o.safeLevel = safeLevel.toStdString();
    o.commPwd = commPassword.toStdString();
    return o;
}

// The site answer of the configuration, naming this simbroker's own servers.
SiteAnswerRows siteRows(const SimSiteSettings& site, quint16 tradePort, quint16 pushPort) {
    // An empty name or safe level in the configuration keeps what pointingAt() put in that field.
    // The two communication passwords are copied even when empty.
    SiteAnswerRows rows = SiteAnswerRows::pointingAt(QStringLiteral("127.0.0.1"), tradePort,
                                                     QStringLiteral("127.0.0.1"), pushPort);
    if (!site.tradeServerName.isEmpty())
        rows.serverFields[0] = site.tradeServerName;
    if (!site.pushServerName.isEmpty())
        rows.serverFields[10] = site.pushServerName;
    if (!site.tradeSafeLevel.isEmpty())
        rows.serverFields[4] = site.tradeSafeLevel;
    rows.serverFields[5] = site.tradeCommPassword;
    if (!site.pushSafeLevel.isEmpty())
        rows.serverFields[14] = site.pushSafeLevel;
    rows.serverFields[15] = site.pushCommPassword;
    // The extra rows go in last, on top of whatever the row table already holds.
    for (auto it = site.rows.cbegin(); it != site.rows.cend(); ++it)
        rows.rows.insert(it.key(), it.value());
    return rows;
}

} // namespace

SimBrokerServer::SimBrokerServer(SimConfig config, SimBrokerOptions options) : options_(std::move(options)) {
    // The default clock has to be set before the core, the functions, the services and the market
    // clock each receive options_.clock below.
    if (!options_.clock)
        options_.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (options_.seed)
        config.server.seed = *options_.seed;
    // An option that is set wins even when it is 0: a configured port 7001 with the option 0 gives
    // port 0, an ephemeral one.
    const int tradePort = options_.tradePort.value_or(config.ports.trade);
    const int pushPort = options_.pushPort.value_or(config.ports.push);
    sitePort_ = options_.sitePort.value_or(config.ports.site);
    // Copied because config is moved into the core on the next line, while both servers below
    // still need the site settings.
    const SimSiteSettings site = config.site;
    broker_ = std::make_unique<SimBroker>(std::move(config), options_.clock);
    functions_ = std::make_unique<TradeFunctions>(*broker_, options_.clock);
    services_ = std::make_unique<SimAccountServices>(*broker_, options_.clock);
    // Both servers take a pointer to the script inside services_, so services_ is built before
    // them. The member order in the class destroys it after them.
    push_ = std::make_unique<PushServer>(*broker_, control_, &services_->script(),
                                         busOptions(pushPort, site.pushSafeLevel, site.pushCommPassword));
    trade_ =
        std::make_unique<TradeServer>(*broker_, control_, &services_->script(),
                                      busOptions(tradePort, site.tradeSafeLevel, site.tradeCommPassword));
    functions_->registerAll(trade_->dispatch());
    registerAccountServices(trade_->dispatch(), *services_);
    clock_ = std::make_unique<MarketClock>(*broker_, options_.clock, [this](const SimTickResult& result) {
        push_->publishQuotes(result.quotes, result.combinations, result.earlier);
    });
    broker_->setEventSink([this](const SimEvent& event) { push_->publishEvent(event); });
    site_ = std::make_unique<SiteServer>();
}

SimBrokerServer::~SimBrokerServer() {
    stop();
    // The sink captures this and uses push_, which is destroyed before broker_, so it is removed
    // while both still exist.
    broker_->setEventSink({});
}

bool SimBrokerServer::start(QString* error) {
    if (started_)
        return true;
    if (!push_->start(error))
        return false;
    if (!trade_->start(error)) {
        push_->stop();
        return false;
    }
    if (!site_->start(quint16(sitePort_))) {
        if (error)
            *error = sitePort_ != 0 ? QStringLiteral("the site server cannot listen on port %1").arg(sitePort_)
                                    : QStringLiteral("the site server cannot listen");
        trade_->stop();
        push_->stop();
        return false;
    }
    const SimSiteSettings& site = broker_->config().site;
    // Read only after both servers listen: with port 0 the real numbers are not known earlier.
    siteRows_ = siteRows(site, trade_->port(), push_->port());
    site_->setAnswer(siteRows_);
    if (site.refuseVersion)
        site_->setRefusal(site.minVersion, site.updateOffered ? QStringLiteral("1") : QStringLiteral("0"),
                          site.updateType, site.updateAddress);
    // A push interval is the market's step too: pushing more often must mean more quotes.
    if (options_.pushIntervalMs > 0)
        broker_->setStepInterval(options_.pushIntervalMs);
    if (options_.quoteRate > 0)
        broker_->setQuoteRate(options_.quoteRate);
    if (options_.runMarketClock) {
        // An explicit push interval wins, then the fixed short one for a rate, then the configured
        // one. A rate of 2000 quotes a second at 5 ms makes 200 pushes a second, about 10 quotes
        // in each.
        const int interval = options_.pushIntervalMs > 0 ? options_.pushIntervalMs
                             : options_.quoteRate > 0   ? kRatePushIntervalMs
                                                        : broker_->config().server.quoteIntervalMs;
        clock_->start(interval);
    }
    started_ = true;
    return true;
}

void SimBrokerServer::stop() {
    // The clock goes first so that no tick publishes to a push server that has already stopped.
    clock_->stop();
    site_->stop();
    trade_->stop();
    push_->stop();
    started_ = false;
}

void SimBrokerServer::setPushInterval(int ms) {
    broker_->setStepInterval(ms);
    clock_->setInterval(ms);
}

void SimBrokerServer::setSiteRow(int row, const QString& text) {
    // Call this after start(), which builds siteRows_ afresh from the configuration and would
    // replace a row set earlier.
    siteRows_.rows.insert(row, text);
    site_->setAnswer(siteRows_);
}

void SimBrokerServer::dropConnections(Channel channel) {
    if (channel == Channel::Trade)
        trade_->dropAllConnections();
    else
        push_->dropAllConnections();
}

void SimBrokerServer::restartTrade() {
    // Sessions are forgotten before the cut as well, so a client that comes back at once finds
    // none to resume.
    trade_->sessions().forgetAll();
    trade_->dropAllConnections();
    trade_->sessions().forgetAll(); // a connection's close may have left its session resumable
}

void SimBrokerServer::setHeartbeatsPaused(Channel channel, bool paused) {
    if (channel == Channel::Trade)
        trade_->setHeartbeatsPaused(paused);
    else
        push_->setHeartbeatsPaused(paused);
}

} // namespace sim
