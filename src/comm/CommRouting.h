#pragma once
// State that the bus callback reads on the library's threads to route what arrives: the
// link state, which plug-ins are active, the ordering modes and a few window facts. The
// main window and the plug-in host keep it current; every member is safe from any thread.

#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <set>

// The link state of the whole program (the link icons follow it). Changed under one lock.
class TLinkState {
public:
    bool IsLinkUp(int link) const; // 0 trade, 1 push
    void SetLinkUp(int link, bool up);

private:
    mutable std::mutex lock_;
    bool tradeUp_ = false;
    bool pushUp_ = false;
};

// Pushed system messages, emptied by the main window's system timer.
class TNoticeList {
public:
    void Append(const QString& text);
    QStringList TakeAll();
    int Count() const;

private:
    mutable std::mutex lock_;
    QStringList notices_;
};

struct TCommRouting {
    TLinkState Links;
    TNoticeList Notices;
    std::atomic<bool> PushLinkUp{false};
    // 1 once the trade channel became ready during the login.
    std::atomic<int> TradeLinkState{0};
    std::atomic<bool> LoginDialogOpen{false};
    // A site switch is replacing that channel's server: its loss is expected.
    std::atomic<bool> SwitchingTradeServer{false};
    std::atomic<bool> SwitchingPushServer{false};
    // The server refused the account's login after a reconnection: the trade link stays
    // down and is not tried again, since each attempt would be another wrong login.
    std::atomic<bool> TradeLoginRefused{false};
    // The trade link came back after a loss and the account has not logged in on it yet
    // (the library may report the connection before the reconnection gets to the login).
    std::atomic<bool> TradeLoginPending{false};

    std::atomic<bool> ConditionPluginActive{false}; // pl_trigger
    std::atomic<bool> ConditionServerActive{false}; // pl_guard
    std::atomic<bool> BatchOrderLoaded{false};
    std::atomic<bool> RealPLLoaded{false};
    std::atomic<bool> ModuleLoaded{false};
    std::atomic<bool> AgentOrdering{false};   // agent ordering on
    std::atomic<bool> GeneralOrdering{false}; // general ordering on
    std::atomic<bool> BatchPageShown{false};
    std::atomic<bool> MiniEntrustExists{false};

    // Function numbers whose answers still reach the answer thread while agent ordering
    // is on and the compact order window does not exist.
    bool IsModuleAnswerFunc(int funcNo) const;
    void SetModuleAnswerFuncs(std::set<int> funcs);
    static std::set<int> DefaultModuleAnswerFuncs();

private:
    mutable std::mutex funcsLock_;
    std::set<int> moduleAnswerFuncs_ = DefaultModuleAnswerFuncs();
};
