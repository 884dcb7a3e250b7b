#pragma once
// What the comm fuzz targets share: a main window that takes every call and does nothing,
// and the one QCoreApplication of the process.

#include "comm/IMainWindowLink.h"

#include <QCoreApplication>
#include <string>

class NullMainWindow : public IMainWindowLink {
public:
    void ShowReturnMsg(int, const QString&) override {}
    void ShowHintMsg(int, const QString&) override {}
    void WriteLog(int, const QString&) override {}
    void LinkStateChanged(TLinkKind, bool) override {}
    void PlayLinkAlert(const QString&) override {}
    void StartReconnect() override {}
    void QueryFund() override {}
    void QueryFundForProfitModule() override {}
    void OnUnifiedAuthFail(const QString&) override {}
};

// Created on the first call and kept for the process: fuzzers call the target many times.
inline void ensureCoreApplication(const char* programName) {
    static std::string name(programName);
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    static QCoreApplication app(argc, argv);
}
