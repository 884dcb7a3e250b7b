// The install as one step: names confined to the program folder, modes kept, and the old
// program whole again after any step fails.

#include "FileReplacer.h"
#include "InstallNames.h"
#include "ReplacerTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace replacer;
using namespace replacer::testing;

namespace {

class Install : public ::testing::Test {
protected:
    void SetUp() override { layOut(); }

    // A fresh program folder with the old program and the update in DownLoad.
    void layOut() {
        box.reset();
        box.emplace();
        // The installed program: the client (executable), a library, a text file.
        ASSERT_TRUE(writeFile(folder().file("Quillmark"), "old client", 0755));
        ASSERT_TRUE(writeFile(folder().file("plugins/pl_a.so"), "old plugin", 0640));
        ASSERT_TRUE(writeFile(folder().file("readme.txt"), "old readme", 0644));
        // The update, inflated with the default mode.
        ASSERT_TRUE(
            writeFile(folder().download("Quillmark"), "new client, somewhat longer than 16 bytes", 0644));
        ASSERT_TRUE(writeFile(folder().download("plugins/pl_a.so"), "new plugin", 0644));
        ASSERT_TRUE(writeFile(folder().download("plugins/pl_b.so"), "added plugin", 0644));
        ASSERT_TRUE(writeFile(folder().download("Updrift"), "new updater", 0644));
        ASSERT_TRUE(writeFile(folder().download("help/topics/a.htm"), "added topic", 0644));
        ASSERT_TRUE(writeFile(folder().download("readme.txt"), "new readme", 0644));
        // A download an earlier run did not finish: never installed, kept for the next run.
        ASSERT_TRUE(writeFile(folder().download("big.so.Zzip"), "partial", 0644));
    }

    InstallResult install(FileOps& ops) {
        FileReplacer replacer(ops, folder().path(), QStringLiteral("Quillmark"),
                              [this](const QString& line) { log.append(line); });
        return replacer.Install();
    }

    // The program folder as it was before the install (DownLoad aside).
    void expectOldProgramWhole() {
        EXPECT_EQ(readFile(folder().file("Quillmark")), "old client");
        EXPECT_EQ(modeOf(folder().file("Quillmark")), 0755u);
        EXPECT_EQ(readFile(folder().file("plugins/pl_a.so")), "old plugin");
        EXPECT_EQ(modeOf(folder().file("plugins/pl_a.so")), 0640u);
        EXPECT_EQ(readFile(folder().file("readme.txt")), "old readme");
        QStringList left = listing(folder().path());
        left.removeIf([](const QString& name) { return name.startsWith(u"DownLoad/"); });
        EXPECT_EQ(left, (QStringList{"Quillmark", "plugins/", "plugins/pl_a.so", "readme.txt"}));
        // The update waits in DownLoad for another try.
        EXPECT_EQ(readFile(folder().download("plugins/pl_b.so")), "added plugin");
        EXPECT_EQ(readFile(folder().download("Quillmark")), "new client, somewhat longer than 16 bytes");
    }

    ProgramFolder& folder() { return *box; }
    std::optional<ProgramFolder> box;
    QStringList log;
};

TEST_F(Install, ReplacesEveryFileKeepsModesAndEmptiesDownLoad) {
    PosixFileOps ops;
    const InstallResult result = install(ops);
    ASSERT_EQ(result.outcome, InstallResult::Outcome::Installed) << result.error.toStdString();
    EXPECT_EQ(result.installed.size(), 6);

    struct Expect {
        const char* name;
        const char* content;
        mode_t mode;
    } const expected[] = {
        {"Quillmark", "new client, somewhat longer than 16 bytes", 0755}, // the replaced file's mode
        {"plugins/pl_a.so", "new plugin", 0640},
        {"plugins/pl_b.so", "added plugin", 0644}, // new: as the updater left it
        {"Updrift", "new updater", 0755},          // new, and one of the programs
        {"help/topics/a.htm", "added topic", 0644},
        {"readme.txt", "new readme", 0644},
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(readFile(folder().file(e.name)), e.content) << e.name;
        EXPECT_EQ(modeOf(folder().file(e.name)), e.mode) << e.name;
    }
    // Only the partial download stays; no copy or half-written file is left anywhere.
    EXPECT_EQ(listing(folder().download({})), QStringList{"big.so.Zzip"});
    for (const QString& name : listing(folder().path()))
        EXPECT_FALSE(name.contains(u".replacer-")) << name.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("已安装:Quillmark (权限755)"))) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("升级完成,共安装6个文件")));
}

TEST_F(Install, NothingToInstallTouchesNothing) {
    QDir(folder().download({})).removeRecursively();
    ASSERT_TRUE(writeFile(folder().download("only.Zzip"), "partial"));
    PosixFileOps ops;
    EXPECT_EQ(install(ops).outcome, InstallResult::Outcome::Nothing);
    EXPECT_EQ(readFile(folder().file("Quillmark")), "old client");
}

// Each step of the install failing once: the program folder is back as it was, with the
// reason in Chinese and the system's text in brackets.
TEST_F(Install, AFailedStepLeavesTheOldProgramWhole) {
    struct Case {
        const char* name;
        FailingOps::Step step;
        int nth;
        int error;
        const char* reason;
    } const cases[] = {
        {"disk full writing the first file", FailingOps::Step::Write, 2, ENOSPC, "磁盘空间不足"},
        {"disk full writing a later file", FailingOps::Step::Write, 6, ENOSPC, "磁盘空间不足"},
        {"mode refused", FailingOps::Step::SetMode, 3, EPERM, "设置文件权限失败"},
        {"folder not made", FailingOps::Step::MakeDir, 2, EACCES, "创建目录失败"},
        {"first file in use", FailingOps::Step::Rename, 1, EBUSY, "文件正被占用"},
        {"swap of a later file refused", FailingOps::Step::Rename, 4, ETXTBSY, "替换文件失败"},
        {"last swap refused", FailingOps::Step::Rename, 9, EACCES, "没有访问权限"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingOps ops;
        ops.failAt(c.step, c.nth, c.error);
        log.clear();
        const InstallResult result = install(ops);
        EXPECT_EQ(result.outcome, InstallResult::Outcome::RolledBack) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.reason))) << result.error.toStdString();
        EXPECT_TRUE(result.notRestored.isEmpty());
        expectOldProgramWhole();
        EXPECT_TRUE(log.contains(QStringLiteral("程序目录已恢复原状,升级文件仍保留在DownLoad目录中.")));
    }
}

// A step fails and an old file cannot be put back: the user learns which, and the old copy
// is still there to restore by hand.
TEST_F(Install, AnOldFileThatCannotBePutBackIsNamedAndKept) {
    FailingOps ops;
    ops.failAt(FailingOps::Step::Rename, 9, EACCES); // the last swap
    ops.failRenamesTo = QStringLiteral("/Quillmark");
    const InstallResult result = install(ops);
    ASSERT_EQ(result.outcome, InstallResult::Outcome::NotRestored);
    ASSERT_EQ(result.notRestored.size(), 1);
    EXPECT_TRUE(result.notRestored[0].startsWith(folder().file("Quillmark")));
    EXPECT_EQ(readFile(folder().file("Quillmark.replacer-old")), "old client");
    // Every other file is back.
    EXPECT_EQ(readFile(folder().file("plugins/pl_a.so")), "old plugin");
    EXPECT_FALSE(QFile::exists(folder().file("Updrift")));
}

// Nothing is ever written outside the program folder, and a name or a link that would lead
// there stops the whole install before anything changes.
TEST_F(Install, NamesAndLinksLeavingTheFolderAreRefusedWhole) {
    QTemporaryDir outside;
    const QString outsidePath = QFileInfo(outside.path()).canonicalFilePath();
    ASSERT_TRUE(writeFile(outsidePath + QStringLiteral("/secret"), "secret"));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
    } const cases[] = {
        {"a link in DownLoad",
         [&] { QFile::link(outsidePath + QStringLiteral("/secret"), folder().download("stolen.txt")); },
         "不是普通文件"},
        {"a folder of the program that leads out",
         [&] {
             QDir(folder().file("plugins")).removeRecursively();
             QFile::link(outsidePath, folder().file("plugins"));
         },
         "指向程序目录之外"},
        {"a file where the update has a folder",
         [&] {
             QDir(folder().file("help")).removeRecursively();
             writeFile(folder().file("help"), "a file");
         },
         "不是目录"},
        {"a folder where the update has a file",
         [&] {
             QFile::remove(folder().file("readme.txt"));
             QDir().mkpath(folder().file("readme.txt"));
         },
         "目标是一个目录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layOut();
        c.arrange();
        const QStringList before = listing(folder().path());
        const QStringList outsideBefore = listing(outsidePath);
        PosixFileOps ops;
        const InstallResult result = install(ops);
        EXPECT_EQ(result.outcome, InstallResult::Outcome::Refused);
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.reason))) << result.error.toStdString();
        EXPECT_EQ(listing(folder().path()), before);
        EXPECT_EQ(listing(outsidePath), outsideBefore);
        EXPECT_EQ(readFile(outsidePath + QStringLiteral("/secret")), "secret");
    }
}

// A link in the program folder is replaced by the new file itself (nothing is written
// where it leads), with the mode of what it led to; a link that leads nowhere gives none.
TEST(InstallLinks, ALinkIsReplacedNotWrittenThrough) {
    ProgramFolder folder;
    ASSERT_TRUE(writeFile(folder.file("real.so.1"), "real", 0750));
    ASSERT_TRUE(QFile::link(folder.file("real.so.1"), folder.file("current.so")));
    ASSERT_TRUE(QFile::link(folder.file("gone"), folder.file("dangling.so")));
    ASSERT_TRUE(writeFile(folder.download("current.so"), "new", 0644));
    ASSERT_TRUE(writeFile(folder.download("dangling.so"), "new too", 0644));
    PosixFileOps ops;
    FileReplacer replacer(ops, folder.path(), QStringLiteral("Quillmark"), [](const QString&) {});
    ASSERT_EQ(replacer.Install().outcome, InstallResult::Outcome::Installed);
    EXPECT_FALSE(QFileInfo(folder.file("current.so")).isSymLink());
    EXPECT_EQ(readFile(folder.file("current.so")), "new");
    EXPECT_EQ(modeOf(folder.file("current.so")), 0750u);
    EXPECT_EQ(readFile(folder.file("real.so.1")), "real");
    EXPECT_EQ(modeOf(folder.file("dangling.so")), 0644u);
    EXPECT_FALSE(QFile::exists(folder.file("gone")));
}

TEST(InstallNames, NamesThatCouldLeaveTheFolderAreRefused) {
    struct Case {
        const char* name;
        bool refused;
    } const cases[] = {
        {"Quillmark", false},
        {"plugins/pl_a.so", false},
        {".hidden", false},
        {"", true},
        {"/etc/passwd", true},
        {"../Quillmark", true},
        {"plugins/../../x", true},
        {"./Quillmark", true},
        {"a//b", true},
        {"plugins\\pl_a.so", true},
        {"a\nb", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefusedName(QString::fromUtf8(c.name)).has_value(), c.refused) << c.name;
    EXPECT_TRUE(IsPlainFileName(QStringLiteral("Quillmark")));
    for (const char* bad : {"", ".", "..", "../Quillmark", "/usr/bin/x", "bin/Quillmark"})
        EXPECT_FALSE(IsPlainFileName(QString::fromUtf8(bad))) << bad;
}

// A link inside the program folder to another of its folders stays inside: allowed.
TEST(InstallNames, ALinkToAFolderInsideIsFollowed) {
    ProgramFolder folder;
    QDir().mkpath(folder.file("real"));
    ASSERT_TRUE(QFile::link(folder.file("real"), folder.file("alias")));
    PosixFileOps ops;
    EXPECT_FALSE(TargetLeavesFolder(ops, folder.path(), QStringLiteral("alias/x.so")));
    EXPECT_FALSE(TargetLeavesFolder(ops, folder.path(), QStringLiteral("new/deeper/x.so")));
}

} // namespace
