// The whole client through a misbehaving simbroker: orders placed and cancelled from the
// window's own panel and order page while links drop, heartbeats pause and answers are
// delayed or lost; at the end the client equals the server and no order went out twice.
// QM_SOAK_SECONDS and QM_SOAK_SEED choose the run (scripts/soak runs long ones).

#include "MainWindowRig.h"
#include "SoakRun.h"

#include "platform/grid/TGridModel.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using namespace mainwintest;

int envInt(const char* name, long long fallback) {
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const long long n = v.toLongLong(&ok);
    return ok ? int(n) : int(fallback);
}

// Aborts the program with a message when the shutdown does not end in time: a stuck thread
// must fail the run, not hang it.
class ShutdownWatchdog {
public:
    explicit ShutdownWatchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "soak: shutdown did not complete within %lld s\n",
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          }) {}
    ~ShutdownWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

class Soak : public MainWindowRig {
protected:
    void SetUp() override {
        runMarket = false; // the soak moves the market itself, so the end state stands still
        MainWindowRig::SetUp();
    }
};

TEST_F(Soak, OrdersThroughDroppedLinksEndEqualToTheServerAndNoneGoesOutTwice) {
    TSoakOptions options;
    options.Seconds = envInt("QM_SOAK_SECONDS", 20);
    options.Seed = quint64(envInt("QM_SOAK_SEED", 1));
    std::printf("soak: seed %llu, %d seconds (replay with QM_SOAK_SEED=%llu QM_SOAK_SECONDS=%d)\n",
                static_cast<unsigned long long>(options.Seed), options.Seconds,
                static_cast<unsigned long long>(options.Seed), options.Seconds);

    // Errors as message boxes rather than in the status line, where the next answer's text
    // replaces them: the soak must see every refusal the client gives.
    ASSERT_TRUE(QDir().mkpath(programFolder() + QLatin1Char('/') + kAccount));
    const QString prefs = programFolder() + QLatin1Char('/') + kAccount + QStringLiteral("/MyTrade.ini");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BIN_DIR "/Default.ini"), prefs));
    IniFile(prefs).writeBool("Param", "ShowErrorMsg", true);
    // Orders parked from the panel and sent from their page later.
    IniFile(prefs).writeBool("Param", "UsePreEntrust", true);

    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    ASSERT_TRUE(window->Preferences().ShowErrorMsg);
    ASSERT_NE(window->EntryPanel(), nullptr);
    window->resize(1280, 800);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (int i = 0; i < 3; ++i)
        server->tickMarket();
    TGridModel& page = *window->Frame().PriceGrids[1];
    ASSERT_TRUE(pumpUntil(
        [&] {
            return page.RowCount() > 4 && !page.CellByName(QStringLiteral("DownLimitPrice"), 1).isEmpty() &&
                   page.CellByName(QStringLiteral("DownLimitPrice"), 1) != QStringLiteral("-");
        },
        10000));

    TSoakRun run(*window, *server, prompts, dialogs, kAccount, options);
    run.Run();
    const bool linksBack = run.RestoreLinks();
    const QStringList faults = linksBack ? run.Verify() : QStringList{QStringLiteral("links did not come back")};

    int reached = 0;
    for (const TSoakIntent& intent : run.Intents())
        reached += intent.Reached ? 1 : 0;
    std::printf("soak: %zu orders meant, %d reached simbroker, %zu operations run, %zu orders at simbroker\n",
                run.Intents().size(), reached, run.Operations().size(), server->broker().orders(kAccount).size());
    // QM_SOAK_VERBOSE=1 prints what happened even when the run ends equal.
    if (envInt("QM_SOAK_VERBOSE", 0) != 0)
        std::printf("%s\n", run.Events().join(QLatin1Char('\n')).toUtf8().constData());
    EXPECT_GT(run.Intents().size(), 0u) << "the soak placed no order at all";
    EXPECT_TRUE(faults.isEmpty()) << "seed " << options.Seed << ":\n"
                                  << faults.join(QLatin1Char('\n')).toStdString() << "\n--- what happened:\n"
                                  << run.Events().join(QLatin1Char('\n')).toStdString();

    ShutdownWatchdog watchdog(std::chrono::seconds(60));
    window.reset();
}

} // namespace
