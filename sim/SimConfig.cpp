/*
 * Turns an INI file into a SimConfig, or into a list of everything wrong with it. load() passes
 * one Reader and one SimConfig through the section readers; each fills its part and adds faults to
 * the shared list instead of stopping. The order of the readers matters: combinations and
 * positions look up contracts, and agent groups look up accounts. A single fault makes load()
 * return nothing, so a caller never receives a half-valid configuration. The compiled-in default
 * takes the same path through a temporary file.
 */
#include "SimConfig.h"

#include "platform/IniFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace sim {

// Defined in another source file. The size travels separately because a bare array declaration
// does not carry it.
extern const unsigned char kDefaultConfigBytes[];
extern const unsigned long kDefaultConfigSize;

namespace {

// Serves two purposes: the exchanges a contract may name, and the endings of the TradeCode keys of
// an account, such as TradeCodeF1.
const QStringList kExchanges = {QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
                                QStringLiteral("F4")};

// Couples the open file with the fault list. The parsing helpers report a bad value themselves, so
// a caller that gets nullopt just skips the entry and adds no second message.
struct Reader {
    // Held by reference, so the IniFile must outlive the Reader; load() declares it first.
    const IniFile& ini;
    QStringList faults;

    void fault(const QString& where, const QString& what) { faults << where + QStringLiteral(": ") + what; }

    // "key=value" lines of a section, split at the first "=".
    std::vector<std::pair<QString, QString>> entries(const QString& section) const {
        std::vector<std::pair<QString, QString>> out;
        for (const QString& line : ini.readSectionValues(section)) {
            // Testing for above 0 drops lines without "=" and lines with an empty key. "a=b=c"
            // gives the key "a" and the value "b=c".
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0)
                out.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
        return out;
    }

    // Text that is no number, or one too large for an int, clears ok and is reported like a
    // negative value. Zero is a fault too unless allowZero is set.
    std::optional<int> positiveInt(const QString& where, const QString& text, bool allowZero = false) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok || value < 0 || (value == 0 && !allowZero)) {
            fault(where, QStringLiteral("not a whole number above 0: \"%1\"").arg(text));
            return std::nullopt;
        }
        return value;
    }

    std::optional<Units> units(const QString& where, const QString& text) {
        const auto value = parseUnits(text);
        if (!value)
            fault(where, QStringLiteral("not a number: \"%1\"").arg(text));
        return value;
    }
};

// Counts the characters behind the point in the trimmed text: "0.05" has four characters with the
// point at index 1, so 4 - 1 - 1 = 2. Trailing zeros must be gone already, or 0.50 would count as
// two decimals instead of one. A whole step such as 5 has no point and gives 0.
int decimalsOfStep(Units step) {
    const QString text = formatUnitsTrimmed(step);
    const qsizetype dot = text.indexOf(u'.');
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}

// A missing key takes the default given here. Values out of range are stored all the same, since
// the recorded fault already makes load() fail.
void readServer(Reader& r, SimConfig& c) {
    const IniFile& ini = r.ini;
    const QString s = QStringLiteral("Server");
    c.server.tradingDate = ini.readString(s, QStringLiteral("TradingDate")).trimmed();
    c.server.lastDate = ini.readString(s, QStringLiteral("LastDate")).trimmed();
    c.server.maxPasswordFailures = int(ini.readInteger(s, QStringLiteral("MaxPasswordFailures"), 5));
    c.server.lockoutSeconds = int(ini.readInteger(s, QStringLiteral("LockoutSeconds"), 600));
    c.server.quoteIntervalMs = int(ini.readInteger(s, QStringLiteral("QuoteIntervalMs"), 500));
    c.server.burstFactor = int(ini.readInteger(s, QStringLiteral("BurstFactor"), 10));
    c.server.seed = quint64(ini.readInteger(s, QStringLiteral("Seed"), 20240901));
    c.server.historyDays = int(ini.readInteger(s, QStringLiteral("HistoryDays"), 5));
    c.server.billPageLines = int(ini.readInteger(s, QStringLiteral("BillPageLines"), 40));
    if (c.server.historyDays < 0 || c.server.historyDays > 250)
        r.fault(s, QStringLiteral("HistoryDays must be 0 to 250"));
    // Zero is accepted here, unlike for the password failures, the quote interval and the burst
    // factor, which must be at least 1.
    if (c.server.billPageLines < 0)
        r.fault(s, QStringLiteral("BillPageLines must not be below 0"));
    if (c.server.maxPasswordFailures < 1)
        r.fault(s, QStringLiteral("MaxPasswordFailures must be at least 1"));
    if (c.server.quoteIntervalMs < 1)
        r.fault(s, QStringLiteral("QuoteIntervalMs must be at least 1"));
    if (c.server.burstFactor < 1)
        r.fault(s, QStringLiteral("BurstFactor must be at least 1"));
    for (const QString* date : {&c.server.tradingDate, &c.server.lastDate}) {
        // An empty date is allowed and stays empty. isValid() also checks the calendar, so
        // 20240230 is refused although it has eight digits.
        if (!date->isEmpty() && !QDate::fromString(*date, QStringLiteral("yyyyMMdd")).isValid())
            r.fault(s, QStringLiteral("a date must be yyyymmdd: \"%1\"").arg(*date));
    }

    const QString p = QStringLiteral("Ports");
    c.ports.site = int(ini.readInteger(p, QStringLiteral("Site"), 0));
    c.ports.trade = int(ini.readInteger(p, QStringLiteral("Trade"), 0));
    c.ports.push = int(ini.readInteger(p, QStringLiteral("Push"), 0));
    c.ports.updateHttp = int(ini.readInteger(p, QStringLiteral("UpdateHttp"), 0));
    c.ports.updateService = int(ini.readInteger(p, QStringLiteral("UpdateService"), 0));
    // Zero passes, as it asks for an ephemeral port. The check runs on the full int values, before
    // the server code narrows them to 16 bits.
    for (int port : {c.ports.site, c.ports.trade, c.ports.push, c.ports.updateHttp, c.ports.updateService})
        if (port < 0 || port > 65535)
            r.fault(p, QStringLiteral("port out of range: %1").arg(port));
}

// Only the two server names have a text default. The other texts stay empty when missing, and for
// the safe levels siteRows() takes that as leaving the prepared answer alone.
void readSite(Reader& r, SimConfig& c) {
    const IniFile& ini = r.ini;
    const QString s = QStringLiteral("Site");
    SimSiteSettings& site = c.site;
    site.tradeServerName = ini.readString(s, QStringLiteral("TradeServerName"), QStringLiteral("simtrade"));
    site.pushServerName = ini.readString(s, QStringLiteral("PushServerName"), QStringLiteral("simpush"));
    site.tradeSafeLevel = ini.readString(s, QStringLiteral("TradeSafeLevel"));
    site.tradeCommPassword = ini.readString(s, QStringLiteral("TradeCommPassword"));
    site.pushSafeLevel = ini.readString(s, QStringLiteral("PushSafeLevel"));
    site.pushCommPassword = ini.readString(s, QStringLiteral("PushCommPassword"));
    site.refuseVersion = ini.readBool(s, QStringLiteral("RefuseVersion"), false);
    site.minVersion = ini.readString(s, QStringLiteral("MinVersion"));
    site.updateOffered = ini.readBool(s, QStringLiteral("UpdateOffered"), false);
    site.updateType = ini.readString(s, QStringLiteral("UpdateType"));
    site.updateAddress = ini.readString(s, QStringLiteral("UpdateAddress"));
    // A second pass over the same section, for the numbered rows. The named settings read above
    // come by again and are skipped because none of them starts with "Row".
    for (const auto& [key, value] : r.entries(s)) {
        if (!key.startsWith(QLatin1String("Row"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // "Row12" leaves "12", which gives row 12. A bare "Row" leaves empty text, which toInt()
        // refuses, so it is reported as a bad key.
        const int row = key.mid(3).toInt(&ok);
        if (!ok || row < 1 || row > 99)
            r.fault(s, QStringLiteral("bad row key \"%1\"").arg(key));
        else
            site.rows.insert(row, value);
    }
}

// One contract per line. The key is used only to say where a fault lies; the comma-separated value
// has a fixed field order: exchange, code, name, multiplier, price step, settlement price, upper
// limit, lower limit, margin ratio, open unit, close unit, order limit and an optional fee.
void readContracts(Reader& r, SimConfig& c) {
    const QString s = QStringLiteral("Contracts");
    QSet<QString> seen;
    for (const auto& [key, value] : r.entries(s)) {
        const QString where = s + u'/' + key;
        const QStringList f = value.split(u',');
        if (f.size() < 12 || f.size() > 13) {
            r.fault(where, QStringLiteral("expected 12 or 13 fields, found %1").arg(f.size()));
            continue;
        }
        SimContract k;
        k.exchange = f[0].trimmed();
        k.code = f[1].trimmed();
        k.name = f[2].trimmed();
        // All nine numbers are parsed before any is tested, so a line with several bad fields
        // reports each of them in one run.
        const auto multiplier = r.positiveInt(where, f[3]);
        const auto step = r.units(where, f[4]);
        const auto preSettle = r.units(where, f[5]);
        const auto up = r.units(where, f[6]);
        const auto down = r.units(where, f[7]);
        const auto ratio = r.units(where, f[8]);
        const auto openUnit = r.positiveInt(where, f[9]);
        const auto closeUnit = r.positiveInt(where, f[10]);
        const auto maxAmount = r.positiveInt(where, f[11]);
        if (!multiplier || !step || !preSettle || !up || !down || !ratio || !openUnit || !closeUnit ||
            !maxAmount)
            continue;
        k.multiplier = *multiplier;
        k.priceStep = *step;
        k.preSettle = *preSettle;
        k.upLimit = *up;
        k.downLimit = *down;
        k.marginRatio = *ratio;
        k.openUnit = *openUnit;
        k.closeUnit = *closeUnit;
        k.maxAmount = *maxAmount;
        // Derived from the step rather than configured, so the two cannot disagree.
        k.decimals = decimalsOfStep(k.priceStep);
        // Without a thirteenth field feePerLot keeps the value a new SimContract has.
        if (f.size() == 13) {
            const auto fee = r.units(where, f[12]);
            if (!fee)
                continue;
            k.feePerLot = *fee;
        }
        // The first rule broken is the one reported, and the order carries weight: the step is
        // proved above 0 before it serves as a divisor, and both units are above 0 already. With a
        // step of 5 a settlement price of 3502 is refused, as 2 is left over. Codes may hold no
        // "&" or blank because readCombinations() splits at those characters.
        if (!kExchanges.contains(k.exchange))
            r.fault(where, QStringLiteral("exchange must be F1 to F4"));
        else if (k.code.isEmpty() || k.code.size() > 7 || k.code.contains(u'&') || k.code.contains(u' '))
            r.fault(where, QStringLiteral("bad contract code \"%1\"").arg(k.code));
        else if (seen.contains(k.code.toUpper()))
            r.fault(where, QStringLiteral("contract %1 given twice").arg(k.code));
        else if (k.priceStep <= 0 || k.priceStep % 10 != 0)
            r.fault(where, QStringLiteral("price step must be above 0 with at most three decimals"));
        else if (!(k.downLimit > 0 && k.downLimit <= k.preSettle && k.preSettle <= k.upLimit))
            r.fault(where, QStringLiteral("limits must enclose the settlement price"));
        else if (k.upLimit % k.priceStep || k.downLimit % k.priceStep || k.preSettle % k.priceStep)
            r.fault(where, QStringLiteral("limits and settlement price must lie on the price step"));
        else if (k.marginRatio <= 0 || k.marginRatio > kUnitScale)
            r.fault(where, QStringLiteral("margin ratio must be above 0 and at most 1"));
        else if (k.maxAmount % k.openUnit || k.maxAmount % k.closeUnit)
            r.fault(where, QStringLiteral("the order limit must be a multiple of the units"));
        else {
            // Stored in upper case because contract() ignores case: "ab1" and "AB1" would
            // otherwise both be accepted and the second could never be found.
            seen.insert(k.code.toUpper());
            c.contracts.push_back(k);
        }
    }
    if (c.contracts.empty())
        r.fault(s, QStringLiteral("no contracts"));
}

// Needs the contracts to be read already, since both legs are looked up there and the exchange is
// taken from them.
void readCombinations(Reader& r, SimConfig& c) {
    const QString s = QStringLiteral("Combinations");
    QSet<QString> seen;
    for (const auto& [key, value] : r.entries(s)) {
        const QString where = s + u'/' + key;
        const QStringList f = value.split(u',');
        // The field count is tested first, so f[1] is not touched when the line has just one
        // field.
        if (f.size() != 2 || f[1].trimmed().size() != 1) {
            r.fault(where, QStringLiteral("expected \"code,kind\""));
            continue;
        }
        SimCombination k;
        k.code = f[0].trimmed();
        k.kind = f[1].trimmed()[0];
        // The legs start behind the first blank, if there is one: "XY a1&a2" leaves "a1&a2", and
        // "a1&a2" is used whole. k.code keeps the full text with its prefix, and that is what
        // combination() compares.
        QString legs = k.code;
        if (const qsizetype blank = legs.indexOf(u' '); blank >= 0)
            legs = legs.mid(blank + 1);
        const QStringList parts = legs.split(u'&');
        if (parts.size() != 2) {
            r.fault(where, QStringLiteral("a combination names two legs joined by \"&\""));
            continue;
        }
        k.leg1 = parts[0].trimmed();
        k.leg2 = parts[1].trimmed();
        const SimContract* one = c.contract(k.leg1);
        const SimContract* two = c.contract(k.leg2);
        // Both pointers are tested before either is followed. Comparing the pointers finds one
        // contract named twice even when the spelling differs, as in "a1&A1", because the lookup
        // ignores case.
        if (!one || !two)
            r.fault(where, QStringLiteral("unknown leg"));
        else if (one->exchange != two->exchange || one == two)
            r.fault(where, QStringLiteral("legs must be two contracts of one exchange"));
        else if (k.kind != u'1' && k.kind != u'2')
            r.fault(where, QStringLiteral("kind must be 1 or 2"));
        else if (k.code.size() > 30 || seen.contains(k.code))
            r.fault(where, QStringLiteral("code too long or given twice"));
        else {
            // The line names no exchange of its own; the legs have been shown to share one, so
            // either would do.
            k.exchange = one->exchange;
            seen.insert(k.code);
            c.combinations.push_back(k);
        }
    }
}

// Every section whose name starts with "Account" describes one account, with its positions and
// banks as numbered keys inside it. A faulty position or bank is left out but the rest of the
// section is still checked, so its other faults show up too.
void readAccounts(Reader& r, SimConfig& c) {
    const IniFile& ini = r.ini;
    // Fund accounts and client numbers share this one set, so a client number may not equal the
    // fund account of an earlier section, nor the other way round.
    QSet<QString> names;
    for (const QString& section : ini.readSections()) {
        if (!section.startsWith(QLatin1String("Account"), Qt::CaseInsensitive))
            continue;
        SimAccount a;
        a.fundAccount = ini.readString(section, QStringLiteral("FundAccount")).trimmed();
        a.password = ini.readString(section, QStringLiteral("Password"));
        a.clientId = ini.readString(section, QStringLiteral("ClientId")).trimmed();
        a.clientName = ini.readString(section, QStringLiteral("ClientName")).trimmed();
        a.rights = ini.readString(section, QStringLiteral("Rights")).trimmed();
        a.branchNo = ini.readString(section, QStringLiteral("BranchNo"), QStringLiteral("1")).trimmed();
        a.fundPassword = ini.readString(section, QStringLiteral("FundPassword"));
        a.bankPassword = ini.readString(section, QStringLiteral("BankPassword"));
        a.billConfirmed = ini.readBool(section, QStringLiteral("BillConfirmed"), true);
        a.riskInfo = ini.readString(section, QStringLiteral("RiskInfo"));
        // The default text "0" makes a missing balance valid, while unreadable text is reported.
        // The 0 stored in that case only lets the checks continue.
        const auto balance =
            r.units(section, ini.readString(section, QStringLiteral("Balance"), QStringLiteral("0")));
        a.balance = balance.value_or(0);
        for (const QString& exchange : kExchanges) {
            // The key is put together from the exchange, for example TradeCodeF2. An exchange
            // without a code gets no entry at all, rather than an empty one.
            const QString code = ini.readString(section, QStringLiteral("TradeCode") + exchange).trimmed();
            if (!code.isEmpty())
                a.tradeCodes.insert(exchange, code);
        }
        for (const auto& [key, value] : r.entries(section)) {
            if (!key.startsWith(QLatin1String("Position"), Qt::CaseInsensitive))
                continue;
            const QString where = section + u'/' + key;
            const QStringList f = value.split(u',');
            if (f.size() != 5) {
                r.fault(where, QStringLiteral("expected \"code,side,hedge,lots,price\""));
                continue;
            }
            SimInitialPosition p;
            p.code = f[0].trimmed();
            // Text that is not exactly one character becomes a null QChar, which matches none of
            // the accepted values and so fails the side and hedge test below.
            p.bs = f[1].trimmed().size() == 1 ? f[1].trimmed()[0] : QChar();
            p.hedge = f[2].trimmed().size() == 1 ? f[2].trimmed()[0] : QChar();
            const auto lots = r.positiveInt(where, f[3]);
            const auto price = r.units(where, f[4]);
            if (!lots || !price)
                continue;
            p.lots = *lots;
            p.openPrice = *price;
            // Looks in the contracts read earlier, so a position on a contract that was itself
            // refused is reported as unknown as well.
            if (!c.contract(p.code))
                r.fault(where, QStringLiteral("unknown contract"));
            else if ((p.bs != u'1' && p.bs != u'2') || (p.hedge != u'0' && p.hedge != u'1'))
                r.fault(where, QStringLiteral("side must be 1 or 2 and hedge 0 or 1"));
            else
                a.positions.push_back(p);
        }
        const auto floor =
            r.units(section, ini.readString(section, QStringLiteral("FloorFund"), QStringLiteral("0")));
        a.floorFund = floor.value_or(0);
        a.identityInfo = ini.readString(section, QStringLiteral("IdentityInfo"));
        for (const auto& [key, value] : r.entries(section)) {
            // BankPassword begins with "Bank" too but is a plain setting read above; without this
            // exception it would be split as a bank line and reported.
            if (!key.startsWith(QLatin1String("Bank"), Qt::CaseInsensitive) ||
                key.compare(QLatin1String("BankPassword"), Qt::CaseInsensitive) == 0)
                continue;
            const QString where = section + u'/' + key;
            const QStringList f = value.split(u',');
            if (f.size() != 5) {
                r.fault(where,
                        QStringLiteral("expected \"bank number,bank account,bank name,balance,uses\""));
                continue;
            }
            SimBank bank;
            bank.bankNo = f[0].trimmed();
            bank.bankAccount = f[1].trimmed();
            bank.bankName = f[2].trimmed();
            const auto balance = r.units(where, f[3]);
            const QString uses = f[4].trimmed().toUpper();
            // The uses are letters in either order and either case: T for transfer, A for
            // appointment.
            bank.transfer = uses.contains(u'T');
            bank.appointment = uses.contains(u'A');
            if (!balance)
                continue;
            bank.balance = *balance;
            // Bank numbers have to be unique within this account only; another account may use the
            // same one.
            bool found = false;
            for (const SimBank& other : a.banks)
                found = found || other.bankNo == bank.bankNo;
            // The length of uses must equal the number of letters recognised. "TA" has 2 and both
            // flags are set, so it passes; "TX" and "TT" have 2 but set one flag, so they fail.
            if (bank.bankNo.isEmpty() || bank.bankNo.size() > 4 || bank.bankAccount.isEmpty() || found)
                r.fault(where, QStringLiteral("bank number missing, longer than 4 or given twice"));
            else if (bank.balance < 0 || uses.isEmpty() ||
                     uses.size() != int(bank.transfer) + int(bank.appointment))
                r.fault(where, QStringLiteral("balance below 0, or uses not made of T and A"));
            else
                a.banks.push_back(bank);
        }
        bool numeric = false;
        // Only the success flag matters. The number itself is dropped and the account stays text,
        // which keeps leading zeros.
        a.fundAccount.toLongLong(&numeric);
        if (!numeric || a.password.isEmpty())
            r.fault(section, QStringLiteral("an account needs a numeric FundAccount and a Password"));
        else if (names.contains(a.fundAccount) || (!a.clientId.isEmpty() && names.contains(a.clientId)))
            r.fault(section, QStringLiteral("account or client number given twice"));
        else {
            // Names enter the set only once the section is accepted. An account whose client
            // number equals its own fund account therefore passes, since neither was in the set
            // when it was checked.
            names.insert(a.fundAccount);
            if (!a.clientId.isEmpty() && a.clientId != a.fundAccount)
                names.insert(a.clientId);
            c.accounts.push_back(a);
        }
    }
    // Also reached when sections exist but all were refused; this fault then follows the ones that
    // explain why.
    if (c.accounts.empty())
        r.fault(QStringLiteral("Account"), QStringLiteral("no accounts"));
}

// Reads the agent groups and then the CFMMC section. It runs after readAccounts() because owners
// and members are checked against the accepted accounts.
void readAgentGroups(Reader& r, SimConfig& c) {
    const IniFile& ini = r.ini;
    for (const QString& section : ini.readSections()) {
        if (!section.startsWith(QLatin1String("AgentGroup"), Qt::CaseInsensitive))
            continue;
        SimAgentGroup g;
        // The default 0 is below the smallest valid number, so a missing Number is caught by the
        // same test as a bad one.
        g.number = int(ini.readInteger(section, QStringLiteral("Number"), 0));
        g.owner = ini.readString(section, QStringLiteral("Owner")).trimmed();
        g.name = ini.readString(section, QStringLiteral("Name")).trimmed();
        g.frozen = ini.readBool(section, QStringLiteral("Frozen"), false);
        // Empty parts are skipped, so "1,,2" names two members and a missing Members key gives an
        // empty list, which is accepted.
        for (const QString& m :
             ini.readString(section, QStringLiteral("Members")).split(u',', Qt::SkipEmptyParts))
            g.members << m.trimmed();
        bool known = c.account(g.owner) != nullptr;
        for (const QString& m : g.members)
            known = known && c.account(m) != nullptr;
        bool taken = false;
        // Sharing either value is enough: a group with a new number is still refused when its
        // owner already has one.
        for (const SimAgentGroup& other : c.agentGroups)
            taken = taken || other.number == g.number || other.owner == g.owner;
        // removeDuplicates() changes the list and returns how many entries it took out, so any
        // result above 0 means a member was repeated.
        if (g.number < 1 || taken)
            r.fault(section,
                    QStringLiteral("a group needs a Number above 0; one group per number and owner"));
        else if (!known || g.members.removeDuplicates() > 0)
            r.fault(section, QStringLiteral("Owner and Members must be configured accounts, each once"));
        else
            c.agentGroups.push_back(g);
    }
    const QString s = QStringLiteral("CFMMC");
    c.cfmmc.companyId = ini.readString(s, QStringLiteral("CompanyId")).trimmed();
    c.cfmmc.keyNumber = int(ini.readInteger(s, QStringLiteral("KeyNumber"), 0));
    c.cfmmc.key = ini.readString(s, QStringLiteral("Key")).trimmed();
    // SimCfmmc::key() shifts the number left by two bits. The highest one allowed, 0x1fffffff,
    // becomes 2147483644, which still fits a signed 32-bit integer.
    if (c.cfmmc.keyNumber < 0 || c.cfmmc.keyNumber > 0x1fffffff)
        r.fault(s, QStringLiteral("KeyNumber out of range"));
    // Leaving out CompanyId is valid and means that no key is configured; SimCfmmc::key() then
    // answers with a failure.
    if (!c.cfmmc.companyId.isEmpty() && c.cfmmc.key.isEmpty())
        r.fault(s, QStringLiteral("a CompanyId needs a Key"));
}

} // namespace

// Ignores case and returns null for an unknown code. The pointer leads into the contracts list, so
// it must not be kept across a change of that list.
const SimContract* SimConfig::contract(const QString& code) const {
    for (const SimContract& k : contracts)
        if (k.code.compare(code, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// Compares the case exactly, unlike contract(), in line with the duplicate check of
// readCombinations().
const SimCombination* SimConfig::combination(const QString& code) const {
    for (const SimCombination& k : combinations)
        if (k.code == code)
            return &k;
    return nullptr;
}

// The flag selects which of the two numbers is compared, and the first match wins. The loader
// refuses repeated fund accounts and repeated non-empty client numbers, so in a loaded
// configuration such a match is the only one.
const SimAccount* SimConfig::account(const QString& name, bool byClientId) const {
    for (const SimAccount& a : accounts)
        if ((byClientId ? a.clientId : a.fundAccount) == name)
            return &a;
    return nullptr;
}

std::optional<SimConfig> SimConfig::load(const QString& path, QString* error) {
    // Checked up front so that a wrong path is reported as such and not as a series of missing
    // contracts and accounts.
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("configuration file not found: ") + path;
        return std::nullopt;
    }
    IniFile ini(path);
    Reader reader{ini, {}};
    SimConfig config;
    // Keep this order: contracts before combinations and accounts, accounts before agent groups.
    // Otherwise the lookups search empty lists and report every name as unknown.
    readServer(reader, config);
    readSite(reader, config);
    readContracts(reader, config);
    readCombinations(reader, config);
    readAccounts(reader, config);
    readAgentGroups(reader, config);
    if (!reader.faults.isEmpty()) {
        // All faults go out together, one per line. The partly filled config is dropped here.
        if (error)
            *error = reader.faults.join(u'\n');
        return std::nullopt;
    }
    return config;
}

QByteArray SimConfig::defaultFileBytes() {
    // Passing the size makes the copy independent of zero bytes in the data.
    return QByteArray(reinterpret_cast<const char*>(kDefaultConfigBytes), qsizetype(kDefaultConfigSize));
}

SimConfig SimConfig::loadDefault() {
    // IniFile reads files only: the compiled-in copy goes through a private temporary file.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("default-simbroker.ini"));
    QFile file(path);
    // A short write counts as failure too, since a cut-off file could be read as a smaller
    // configuration. qFatal() ends the program, so the code below can rely on a complete file.
    if (!file.open(QIODevice::WriteOnly) || file.write(defaultFileBytes()) != qint64(kDefaultConfigSize))
        qFatal("simbroker: cannot write the default configuration to %s", qPrintable(path));
    // Closing flushes the buffered bytes to disk; load() opens the file by its path and might
    // otherwise see only part of it.
    file.close();
    QString error;
    auto config = load(path, &error);
    if (!config)
        qFatal("simbroker: the compiled-in configuration is faulty: %s", qPrintable(error));
    // The temporary directory is removed when the function returns, by which time load() has
    // finished reading the file.
    return *config;
}

} // namespace sim
