#pragma once
// A trader's day through faults: the real main window logged in to an embedded simbroker,
// driven through its own panel and grids from a seed while simbroker drops links, pauses
// heartbeats, delays and silences answers; afterwards what the client shows is compared
// with what the server holds.

#include "SimBrokerServer.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QSet>
#include <QStringList>
#include <functional>
#include <map>
#include <random>
#include <vector>

class QDialog;
class QTimer;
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

// An order an operation of the window (reprice, reverse open, market reverse, quick close) may
// send on its own. Its price is open when the client picks it after a fill, its open/close
// code when a close may close today's lots.
struct TSoakAllowed {
    QString Code;
    QChar Bs;
    QChar Kp;      // null: any close
    QString Price; // empty: any price
    int Amount = 0;
    std::size_t JournalFrom = 0; // it cannot have been sent before the operation ran
    bool Reached = false;
};

// One operation run from a popup item or a page button with its dialog accepted; a follow-up
// is the order it sends once its first one filled.
struct TSoakOperation {
    QString Name;
    std::size_t JournalBefore = 0;
    int PromptsBefore = 0;
    int HintsBefore = 0;
    qint64 StartMs = 0;
    int First = -1;
    int FollowUp = -1;
};

class TSoakRun {
public:
    TSoakRun(TfrmMain& window, sim::SimBrokerServer& server, ScriptedPromptService& prompts,
             ScriptedDialogRunner& dialogs, const QString& account, TSoakOptions options);
    ~TSoakRun();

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
    const std::vector<TSoakOperation>& Operations() const { return operations_; }

private:
    void PlaceOrder(bool park = false);
    void SendParkedOrder();
    void CancelOneOrder();
    void CancelAllOrders();
    void RepriceOrder();
    void RunHoldOperation(int which);
    bool OpenPopupItem(int page, int row, const char* item);
    bool ClickRow(int page, int row);
    void RunDialog(const QString& name, const std::function<void(QDialog&)>& step);
    void WatchHint();
    // What the client said, as a prompt or in the hint line, from the counts given until the time.
    QString ReportSince(int promptsBefore, int hintsBefore, qint64 untilMs) const;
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
    ScriptedDialogRunner& dialogs_;
    QString account_;
    TSoakOptions options_;
    std::mt19937_64 rng_;
    QElapsedTimer clock_;
    std::vector<TSoakIntent> intents_;
    QHash<QString, int> usedKeys_;
    std::vector<TSoakOperation> operations_;
    std::vector<TSoakAllowed> allowed_;
    // Every text the hint line showed, in order: a follow-up's time-out is said there.
    QStringList hints_;
    std::vector<qint64> hintTimes_;
    std::vector<qint64> promptTimes_; // when each prompt was first seen
    QTimer* hintWatch_ = nullptr;
    // The dialog step the next dialog of that name runs; one queued step per name.
    QHash<QString, std::function<void(QDialog&)>> dialogSteps_;
    QSet<QString> stepQueued_;
    QStringList events_;
    // Faults that end by themselves: when (clock ms) and what ends.
    struct PendingEnd {
        qint64 AtMs;
        int Kind;
    };
    std::vector<PendingEnd> ends_;
};
