/*
 * Turns four facts about the session into the ordered list of shutdown steps, without running any
 * of them. ShutdownSteps only appends, so the order of its statements is the order of the steps,
 * and the flags leave steps out without moving the others. DeleteAccountDayFiles does its disk
 * work over the names from AccountDayFiles.
 */
#include "ShutdownOrder.h"

#include <QFile>

QList<TShutdownStep> ShutdownSteps(const TShutdownState& state) {
    using S = TShutdownStep;
    QList<S> steps{S::FreeQuoteCache, S::UnloadPlugins};
    if (state.TradeCommExists)
        steps.append(S::SendLogout);
    // A finished authentication adds nothing by itself: the trade bus must exist too.
    if (state.TradeCommExists && state.UnifiedAuthDone)
        steps.append(S::SendTerminalAuth);
    steps.append(S::StopTimers);
    if (state.AccountFolderKnown) {
        // With a folder but no grid logic there is no layout to save, yet the day files are still
        // deleted.
        if (state.QueryGridLogicExists)
            steps.append(S::SaveLayout);
        steps.append(S::DeleteAccountDayFiles);
    }
    steps.append({S::FreeSessionLists, S::StopRefreshThread, S::FreeStringLists, S::WriteExitLog,
                  S::StopWorkerThreads, S::FreeObjects});
    // Comes after FreeObjects, so whatever runs this step cannot read the values from the grid
    // logic.
    if (state.AccountFolderKnown)
        steps.append(S::SaveEntrustViewKeys);
    steps.append(S::FreeMenus);
    return steps;
}

QString ShutdownStepName(TShutdownStep step) {
    switch (step) {
    case TShutdownStep::FreeQuoteCache: return QStringLiteral("FreeQuoteCache");
    case TShutdownStep::UnloadPlugins: return QStringLiteral("UnloadPlugins");
    case TShutdownStep::SendLogout: return QStringLiteral("SendLogout");
    case TShutdownStep::SendTerminalAuth: return QStringLiteral("SendTerminalAuth");
    case TShutdownStep::StopTimers: return QStringLiteral("StopTimers");
    case TShutdownStep::SaveLayout: return QStringLiteral("SaveLayout");
    case TShutdownStep::DeleteAccountDayFiles: return QStringLiteral("DeleteAccountDayFiles");
    case TShutdownStep::FreeSessionLists: return QStringLiteral("FreeSessionLists");
    case TShutdownStep::StopRefreshThread: return QStringLiteral("StopRefreshThread");
    case TShutdownStep::FreeStringLists: return QStringLiteral("FreeStringLists");
    case TShutdownStep::WriteExitLog: return QStringLiteral("WriteExitLog");
    case TShutdownStep::StopWorkerThreads: return QStringLiteral("StopWorkerThreads");
    case TShutdownStep::FreeObjects: return QStringLiteral("FreeObjects");
    case TShutdownStep::SaveEntrustViewKeys: return QStringLiteral("SaveEntrustViewKeys");
    case TShutdownStep::FreeMenus: return QStringLiteral("FreeMenus");
    }
    // Reached only by a value outside the enumeration; a new step needs its own case above, or its
    // name is empty.
    return {};
}

QStringList AccountDayFiles() {
    return {QStringLiteral("bill.prn"), QStringLiteral("F1AC.dat"), QStringLiteral("F2AC.dat"),
            QStringLiteral("F3AC.dat"), QStringLiteral("F4AC.dat")};
}

QStringList DeleteAccountDayFiles(const QString& accountFolder) {
    QStringList failed;
    for (const QString& name : AccountDayFiles()) {
        const QString path = accountFolder + QLatin1Char('/') + name;
        // An absent file counts as done. One that cannot be removed is noted, and the loop goes on
        // to the rest.
        if (QFile::exists(path) && !QFile::remove(path))
            failed.append(name);
    }
    return failed;
}
