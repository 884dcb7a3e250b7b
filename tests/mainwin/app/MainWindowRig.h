#pragma once
// The real main window in a temporary program folder whose Client.ini names an embedded
// simbroker's site, with scripted prompts and dialogs; login() types the demo account into
// the real login dialog.

#include "CommTestSupport.h"
#include "LoginDialogDriver.h"
#include "SimBrokerServer.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "platform/IniFile.h"
#include "ufrmMain.h"
#include "foundation/ui/Sound.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace mainwintest {

inline const QString kAccount = QStringLiteral("80001");
inline const QString kPassword = QStringLiteral("111111");

class MainWindowRig : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }

    virtual sim::SimConfig config() const { return sim::SimConfig::loadDefault(); }

    // The default configuration with the demo account's rights letters changed by change.
    static sim::SimConfig withRights(const std::function<void(QString& rights)>& change) {
        sim::SimConfig c = sim::SimConfig::loadDefault();
        for (sim::SimAccount& account : c.accounts)
            if (account.fundAccount == kAccount)
                change(account.rights);
        return c;
    }

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        sim::SimBrokerOptions options;
        options.runMarketClock = runMarket;
        // A Monday in trading hours, moving with the real clock, so the market trades.
        const qint64 base = QDateTime(QDate(2024, 9, 2), QTime(10, 0)).toMSecsSinceEpoch();
        elapsed.start();
        options.clock = [this, base] { return base + elapsed.elapsed(); };
        server = std::make_unique<sim::SimBrokerServer>(config(), options);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        IniFile ini(programFolder() + QStringLiteral("/Client.ini"));
        ini.writeInteger("LoginServer", "Count", 1);
        ini.writeString("LoginServer", "Server1",
                        QStringLiteral("模拟站点;127.0.0.1;%1").arg(server->sitePort()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BIN_DIR "/Default.ini"), programFolder() + "/Default.ini"));
    }
    void TearDown() override {
        window.reset();
        if (server)
            server->stop();
    }

    QString programFolder() const { return folder.path(); }

    void makeWindow(std::function<std::unique_ptr<Sound>()> makeSound = {}) {
        TMainWindowOptions options;
        options.MakeSound = std::move(makeSound);
        options.ProgramFolder = programFolder();
        options.StartProgram = [this](const QString& program, const QStringList&) {
            started << program;
            return true;
        };
        options.StartUpdater = [this](const QString& program, const QStringList&, const QString&) {
            started << program;
            return qint64(1);
        };
        options.TrayWanted = false;
        window = std::make_unique<TfrmMain>(options);
    }

    // Logs in through the real dialog; true when the window's steps started.
    bool login(const QString& account = kAccount, const QString& password = kPassword) {
        if (!window)
            makeWindow();
        dialogs.expect(QStringLiteral("frmLogin"), [&](QDialog& d) {
            auto& dialog = static_cast<TfrmLogin&>(d);
            logintest::typeLogin(dialog, account, password);
            logintest::pressLogin(dialog);
        });
        return window->RunLogin();
    }

    bool waitSteps(int timeoutMs = 15000) {
        return pumpUntil([&] { return window->Steps().Remaining().isEmpty(); }, timeoutMs);
    }

    // Logged in with the steps done, the window at a trader's size and active.
    void showLoggedIn() {
        ASSERT_TRUE(login());
        ASSERT_TRUE(waitSteps());
        window->resize(1280, 800);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The account's MyTrade.ini before the login, made from Default.ini.
    QString accountPrefs() {
        EXPECT_TRUE(QDir().mkpath(programFolder() + QLatin1Char('/') + kAccount));
        const QString prefs = programFolder() + QLatin1Char('/') + kAccount + QStringLiteral("/MyTrade.ini");
        if (!QFile::exists(prefs)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BIN_DIR "/Default.ini"), prefs));
        }
        return prefs;
    }

    // The function numbers of the journal in arrival order, each once.
    std::vector<int> journalFunctions() const {
        std::vector<int> out;
        for (const auto& e : server->control().journal())
            if (std::find(out.begin(), out.end(), e.functionNo) == out.end())
                out.push_back(e.functionNo);
        return out;
    }

    QString appLog() const {
        QFile f(programFolder() + QStringLiteral("/Log/App") + QDate::currentDate().toString("yyyyMMdd") + ".log");
        f.open(QIODevice::ReadOnly);
        return gbk::decode(f.readAll());
    }

    bool runMarket = false;
    QElapsedTimer elapsed;
    QTemporaryDir folder;
    std::unique_ptr<sim::SimBrokerServer> server;
    ScriptedPromptService prompts;
    ScriptedDialogRunner dialogs;
    QStringList started;
    std::unique_ptr<TfrmMain> window;
};

} // namespace mainwintest
