#pragma once
// The order in which the main window shuts down, as a list of steps the window runs one by
// one. Producers stop before what they feed: the logout goes out while the bus clients
// live, "程序退出" is logged while the log threads run, and the threads stop before the
// objects they use are freed.

#include <QList>
#include <QString>
#include <QStringList>

enum class TShutdownStep {
    FreeQuoteCache,
    UnloadPlugins,         // real-time profit, batch order, condition order, condition server, code completion
    SendLogout,            // 1060, kinds "S" and "O", "5.0Std Logout"
    SendTerminalAuth,      // 719001 with the login record
    StopTimers,            // tmrRefresh, tmrSys, tmrReconn
    SaveLayout,            // window layout and grid styles
    DeleteAccountDayFiles, // bill.prn, F1AC.dat .. F4AC.dat
    FreeSessionLists,      // sites, pending operations, trading codes
    StopRefreshThread,
    FreeStringLists,       // notices emptied first, post-login steps
    WriteExitLog,          // "程序退出"
    StopWorkerThreads,     // nothing is logged after this
    FreeObjects,           // grid logic, proxy, bus clients, link pictures, modules
    SaveEntrustViewKeys,   // [Param] EntrustShowHold, HoldFHeight
    FreeMenus,
};

struct TShutdownState {
    bool TradeCommExists = false;
    bool UnifiedAuthDone = false;
    // Known once the account folder was made after login. A cancelled login has none, and
    // then no preferences file is written (there is no folder to hold it).
    bool AccountFolderKnown = false;
    bool QueryGridLogicExists = false;
};

QList<TShutdownStep> ShutdownSteps(const TShutdownState& state);
QString ShutdownStepName(TShutdownStep step);

// The day's files of the account that must not outlive the session.
QStringList AccountDayFiles();
// Deletes those that exist; the names of the files that could not be deleted.
QStringList DeleteAccountDayFiles(const QString& accountFolder);
