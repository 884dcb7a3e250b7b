// Replacer's run as the updater starts it: wait for the client, install, tell, restart.

#include "ClientWait.h"
#include "ReplacerRun.h"
#include "ReplacerTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace replacer;
using namespace replacer::testing;

namespace {

// Drives a whole replacer run against a temporary program folder, with the process check, sleep,
// launch and messages replaced by recording lambdas, so no real client is started and no time
// passes. Tests set the knobs (runningFor, launchWorks, ops) first, call run(), then compare its
// exit code with the recorded lists and the files on disk. The exit codes pinned here are 0 for
// success, 1 for a refused name, 2 for a client that keeps running, 3 for a failed install and 4
// for a failed launch. The ClientWait tests check the process lookup and the bounded wait on their
// own.
class Run : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeFile(folder.file("Quillmark"), "old client", 0755));
        // The download's mode differs from the installed 0755 on purpose, so a kept mode can be
        // told from a copied one.
        ASSERT_TRUE(writeFile(folder.download("Quillmark"), "new client", 0644));
    }

    int run(const QStringList& arguments) {
        ReplacerEnvironment env;
        env.programFolder = folder.path();
        env.arguments = arguments;
        env.ops = &ops;
        env.isRunning = [this](const QString& program) {
            asked.append(program);
            // The count drops with each question: 3 answers true three times, then false from the
            // fourth on.
            return runningFor-- > 0;
        };
        env.sleep = [this](int ms) { slept += ms; };
        env.waitMs = 1000;
        env.launch = [this](const QString& program, const QStringList& args, const QString& workFolder) {
            // Joined as program|arguments|work folder, so a start without arguments shows as two
            // bars in a row.
            started.append(program + u'|' + args.join(u' ') + u'|' + workFolder);
            return launchWorks;
        };
        env.tell = [this](const QString& text, bool) { told.append(text); };
        env.log = [this](const QString& line) { log.append(line); };
        return RunReplacer(env);
    }

    ProgramFolder folder;
    // Behaves as the real file operations until a test calls failAt.
    FailingOps ops;
    int runningFor = 0; // answers "still running" this many times
    bool launchWorks = true;
    int slept = 0;
    QStringList asked, started, told, log;
};

TEST_F(Run, WaitsForTheClientInstallsAndStartsItAgain) {
    runningFor = 3;
    EXPECT_EQ(run({QStringLiteral("Quillmark")}), 0);
    EXPECT_EQ(asked.size(), 4);
    EXPECT_EQ(asked.first(), folder.file("Quillmark"));
    // Three "still running" answers, each followed by a 200 ms sleep; the fourth ends the wait.
    EXPECT_EQ(slept, 600);
    EXPECT_EQ(readFile(folder.file("Quillmark")), "new client");
    EXPECT_EQ(modeOf(folder.file("Quillmark")), 0755u);
    EXPECT_EQ(started, QStringList{folder.file("Quillmark") + QStringLiteral("||") + folder.path() + u'/'});
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("已安装:Quillmark (权限755)")));
}

TEST_F(Run, AClientThatDoesNotEndIsToldAndNothingIsInstalled) {
    // Far more answers than the 1000 ms wait can use up, so the time limit ends it.
    runningFor = 1000;
    EXPECT_EQ(run({QStringLiteral("Quillmark")}), 2);
    EXPECT_GE(slept, 1000);
    EXPECT_LE(slept, 1200); // bounded
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("客户端程序仍在运行,无法完成升级!")));
    EXPECT_EQ(readFile(folder.file("Quillmark")), "old client");
    EXPECT_EQ(readFile(folder.download("Quillmark")), "new client");
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(log.filter(QStringLiteral("仍在运行")).isEmpty());
}

TEST_F(Run, AClientNameWithAPathIsRefused) {
    for (const QString& bad :
         {QStringLiteral("../Quillmark"), QStringLiteral("/bin/sh"), QStringLiteral("..")}) {
        // The fixture's lists grow across runs; clearing makes the count below belong to this name
        // alone.
        told.clear();
        EXPECT_EQ(run({bad}), 1) << bad.toStdString();
        EXPECT_EQ(told.size(), 1);
    }
    // The name is refused before any process is looked up.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(readFile(folder.file("Quillmark")), "old client");
}

TEST_F(Run, RunByHandWithoutANameUpdatesTheClient) {
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(asked, QStringList{folder.file("Quillmark")});
    EXPECT_EQ(readFile(folder.file("Quillmark")), "new client");
}

// A failed install puts the old program back, says so, and starts the old client.
TEST_F(Run, AFailedInstallIsToldAndTheOldClientStarts) {
    ops.failAt(FailingOps::Step::Write, 1, ENOSPC);
    EXPECT_EQ(run({QStringLiteral("Quillmark")}), 3);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("升级失败,原有程序已恢复:")));
    EXPECT_TRUE(told[0].contains(QStringLiteral("磁盘空间不足")));
    EXPECT_EQ(readFile(folder.file("Quillmark")), "old client");
    // Exit code 3 does not prevent the restart, since the old program is whole again.
    EXPECT_EQ(started.size(), 1);
}

// Half old, half new: the client is not started on such a folder.
TEST_F(Run, AFolderThatCouldNotBeRestoredStartsNothing) {
    // With a single file to replace, the first rename moves the old client aside and the second,
    // failing here, puts the new one in place.
    ops.failAt(FailingOps::Step::Rename, 2, EACCES);
    // failAt fails one rename only, so putting the old copy back needs this second failure.
    ops.failRenamesTo = QStringLiteral("/Quillmark");
    EXPECT_EQ(run({QStringLiteral("Quillmark")}), 3);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("未能恢复")));
    EXPECT_TRUE(told[0].contains(folder.file("Quillmark.replacer-old")));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(Run, AClientThatCannotBeStartedIsTold) {
    launchWorks = false;
    EXPECT_EQ(run({QStringLiteral("Quillmark")}), 4);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("客户端程序启动失败:")));
}

// The client is found by its program file among the user's own processes.
TEST(ClientWait, FindsTheProgramAmongTheUsersProcesses) {
    // The first folder stands in for /proc, with an exe link under each process number.
    ProgramFolder proc, program;
    ASSERT_TRUE(writeFile(program.file("Quillmark"), "x", 0755));
    QDir().mkpath(proc.file("100"));
    QDir().mkpath(proc.file("200"));
    // An entry that is not a process number and has no exe link.
    QDir().mkpath(proc.file("self"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/true"), proc.file("100/exe")));
    EXPECT_FALSE(IsProgramRunning(program.file("Quillmark"), proc.path(), ::getuid()));
    // Replaced since it started: the kernel marks the old file deleted.
    ASSERT_TRUE(QFile::link(program.file("Quillmark") + QStringLiteral(" (deleted)"), proc.file("200/exe")));
    EXPECT_TRUE(IsProgramRunning(program.file("Quillmark"), proc.path(), ::getuid()));
    // Another user's process of the same program says nothing about ours.
    EXPECT_FALSE(IsProgramRunning(program.file("Quillmark"), proc.path(), ::getuid() + 1));
    // The same name in another folder is another program.
    EXPECT_FALSE(IsProgramRunning(proc.file("Quillmark"), proc.path(), ::getuid()));
}

TEST(ClientWait, WaitIsBounded) {
    int slept = 0;
    EXPECT_FALSE(WaitUntilEnded([] { return true; }, [&](int ms) { slept += ms; }, 1000, 200));
    // Five sleeps of 200 ms use up the limit exactly.
    EXPECT_EQ(slept, 1000);
    slept = 0;
    EXPECT_TRUE(WaitUntilEnded([] { return false; }, [&](int ms) { slept += ms; }, 1000, 200));
    // The question comes before the first sleep, so an ended client costs no wait.
    EXPECT_EQ(slept, 0);
}

} // namespace
