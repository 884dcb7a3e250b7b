#pragma once
// A trader's day through faults: the real main window logged in to an embedded simbroker,
// driven through its own panel and grids from a seed while simbroker drops links, pauses
// heartbeats, delays and silences answers; afterwards what the client shows is compared
// with what the server holds.

#include "SimBrokerServer.h"
#include "foundation/ui/PromptService.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <random>
#include <vector>

class TfrmMain;
class TGridModel;

struct TSoakOptions {
    int Seconds = 20;
    quint64 Seed = 1;
};

// One order the soak meant to send: the panel was filled and its send button pressed.
struct TSoakIntent {
    QString Code;
    QChar Bs, Kp;
    QString Price;
    int Amount = 0;
    bool Reached = false;  // simbroker journalled it
    QString Report;        // what the client said when it did not reach simbroker
    QString Key() const;
};

class TSoakRun {
public:
    TSoakRun(TfrmMain& window, sim::SimBrokerServer& server, ScriptedPromptService& prompts,
             const QString& account, TSoakOptions options);

    // Actions and faults until the time is up.
    void Run();
    // Clears every fault, waits for both links and refreshes the pages; false when the links
    // did not come back.
    bool RestoreLinks();
    // What differs between the client and the server, and every order sent twice, sent
    // unasked or neither sent nor reported; empty when all agree.
    QStringList Verify();
    // What happened, in order, for replaying a failing seed.
    const QStringList& Events() const { return events_; }
    const std::vector<TSoakIntent>& Intents() const { return intents_; }

private:
    void PlaceOrder();
    void CancelOneOrder();
    void CancelAllOrders();
    void InjectFault();
    void EndFaults(bool all);
    bool FillPanel(const QString& code);
    void ClassifyLastIntent(std::size_t journalBefore, int promptsBefore, const QString& hintBefore);
    QString FailureSince(int promptsBefore, const QString& hintBefore) const;
    bool RefreshPage(int page);
    QStringList CompareOrders();
    QStringList CompareDeals();
    QStringList ComparePositions();
    QStringList CompareFunds();
    QStringList CheckJournal();
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    void Note(const QString& text);

    TfrmMain& window_;
    sim::SimBrokerServer& server_;
    ScriptedPromptService& prompts_;
    QString account_;
    TSoakOptions options_;
    std::mt19937_64 rng_;
    QElapsedTimer clock_;
    std::vector<TSoakIntent> intents_;
    QHash<QString, int> usedKeys_;
    QStringList events_;
    // Faults that end by themselves: when (clock ms) and what ends.
    struct PendingEnd {
        qint64 AtMs;
        int Kind;
    };
    std::vector<PendingEnd> ends_;
};
