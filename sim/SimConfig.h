#pragma once
// The configuration of the simulated brokerage: accounts, the contracts of the four
// exchanges and their combinations, the site answer and the ports. Read from an INI file
// (format in default-simbroker.ini, which is also compiled in).

#include "SimPrice.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace sim {

// A holding the account starts the day with (earlier lots only).
struct SimInitialPosition {
    QString code;
    QChar bs;    // '1' long, '2' short
    QChar hedge; // '0' speculation, '1' hedging
    int lots = 0;
    Units openPrice = 0;
};

// A bank account linked to a futures account: for transfers (452, 1011), for
// appointments (1527), or both.
struct SimBank {
    QString bankNo;
    QString bankAccount;
    QString bankName;
    Units balance = 0; // what the bank holds, moved by transfers
    bool transfer = true;
    bool appointment = false;
};

struct SimAccount {
    QString fundAccount;
    QString password;
    QString clientId; // the client number, also a login name (kind "6")
    QString clientName;
    QString rights; // client_rights letters; "-" lets it open before the bill is confirmed
    QString branchNo;
    QString fundPassword;
    QString bankPassword;
    bool billConfirmed = true;
    QString riskInfo;
    Units balance = 0;                 // the day's opening equity
    QMap<QString, QString> tradeCodes; // "F1".."F4" -> futures_account
    std::vector<SimInitialPosition> positions;
    std::vector<SimBank> banks;
    Units floorFund = 0;  // kept back from transfers out (bk_lower_limit_out)
    QString identityInfo; // the reserved verification phrase
};

// A group of accounts that the owner's agent orders trade for; frozen groups are listed
// without their group row and cannot be changed.
struct SimAgentGroup {
    int number = 0;
    QString owner;
    QString name;
    QStringList members;
    bool frozen = false;
};

// What the monitoring-centre key answer (1532) carries; an empty company: not offered.
struct SimCfmmcSettings {
    QString companyId;
    int keyNumber = 0; // travels shifted left by 2 bits in key_id
    QString key;
};

struct SimContract {
    QString exchange; // "F1".."F4"
    QString code;
    QString name;
    int multiplier = 1; // amount_per_hand
    Units priceStep = 0;
    Units preSettle = 0;
    Units upLimit = 0;
    Units downLimit = 0;
    Units marginRatio = 0; // in ten-thousandths: 0.08 -> 800
    int openUnit = 1;      // hold_unit
    int closeUnit = 1;     // drop_unit
    int maxAmount = 0;     // limited_amount
    Units feePerLot = 0;
    int decimals = 0;
};

struct SimCombination {
    QString code; // "SP a2409&a2501"
    QChar kind;   // arbitrage kind character: '1' calendar, '2' inter-product
    QString exchange;
    QString leg1;
    QString leg2;
};

// What the site server answers; row 0 names this simbroker's own servers.
struct SimSiteSettings {
    QString tradeServerName;
    QString pushServerName;
    QString tradeSafeLevel;
    QString tradeCommPassword;
    QString pushSafeLevel;
    QString pushCommPassword;
    bool refuseVersion = false;
    QString minVersion;
    bool updateOffered = false;
    QString updateType;
    QString updateAddress;
    QMap<int, QString> rows; // further rows of a normal answer, by row number
};

// 0 means an ephemeral port.
struct SimPorts {
    int site = 0;
    int trade = 0;
    int push = 0;
    int updateHttp = 0;
    int updateService = 0;
};

struct SimServerSettings {
    QString tradingDate; // yyyymmdd; empty: the clock's date
    QString lastDate;
    int maxPasswordFailures = 5;
    int lockoutSeconds = 600;
    int quoteIntervalMs = 500;
    int burstFactor = 10;
    quint64 seed = 20240901;
    int historyDays = 5;    // earlier trading days generated for the history queries
    int billPageLines = 40; // lines per page of the paged bill; 0: always one plain answer
};

struct SimConfig {
    SimServerSettings server;
    SimPorts ports;
    SimSiteSettings site;
    std::vector<SimAccount> accounts;
    std::vector<SimContract> contracts;
    std::vector<SimCombination> combinations;
    std::vector<SimAgentGroup> agentGroups;
    SimCfmmcSettings cfmmc;

    const SimContract* contract(const QString& code) const;
    const SimCombination* combination(const QString& code) const;
    // By fund account, or by client number when byClientId.
    const SimAccount* account(const QString& name, bool byClientId = false) const;

    // Reads and checks a configuration file; on any fault nothing and the faults in error.
    static std::optional<SimConfig> load(const QString& path, QString* error = nullptr);
    // The compiled-in default configuration.
    static SimConfig loadDefault();
    // The bytes of the compiled-in default file (code page 936).
    static QByteArray defaultFileBytes();
};

} // namespace sim
