/*
 * Checks how an update entry's name, version and size, set against facts about the disk, lead to
 * one decision on downloading it. The first test hands made-up facts to decideDownload and so
 * needs no files, and the second fixes the log text of decisions. The third builds real folders
 * with symbolic links, lets gatherFacts read them and passes the result on to decideDownload.
 */
#include "DownloadDecision.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace updrift;

namespace {

TEST(DecideDownload, FirstRuleThatAppliesDecides) {
    const QString client = QStringLiteral("Quillmark");
    const QString v = QStringLiteral("1.0.2.0");
    const QString old = QStringLiteral("1.0.1.0");
    // Several rows satisfy more than one rule and so pin the order: the facts {v, v, 10} give
    // AlreadyInstalled for Quillmark.Zzip, yet OtherEdition for SQuillmark.Zzip, because the
    // edition is judged first.
    struct Case {
        const char* what;
        const char* name;
        const char* size;
        DiskFacts facts;
        Decision expected;
    } cases[] = {
        {"escaping name", "../Quillmark.Zzip", "10", {}, Decision::Refused},
        {"absolute name", "/tmp/x.Zzip", "10", {}, Decision::Refused},
        {"another edition", "SQuillmark.Zzip", "10", {v, v, 10}, Decision::OtherEdition},
        {"installed at version", "Quillmark.Zzip", "10", {v, v, 10}, Decision::AlreadyInstalled},
        {"prepared at version", "Quillmark.Zzip", "10", {old, v, 10}, Decision::AlreadyPrepared},
        {"complete zzip", "Quillmark.Zzip", "10", {old, old, 10}, Decision::AlreadyDownloaded},
        {"complete zzip of size 0", "a.txt.Zzip", "0", {{}, {}, 0}, Decision::AlreadyDownloaded},
        {"partial zzip", "Quillmark.Zzip", "10", {old, {}, 4}, Decision::Download},
        {"size no number", "Quillmark.Zzip", "ten", {{}, {}, 10}, Decision::Download},
        {"empty size", "a.txt.Zzip", "", {{}, {}, 0}, Decision::Download},
        {"nothing on disk", "Quillmark.Zzip", "10", {}, Decision::Download},
        {"not a program file is fetched again", "readme.txt.Zzip", "10", {}, Decision::Download},
    };
    for (const Case& c : cases) {
        TUpdate entry;
        entry.FileName = QString::fromUtf8(c.name);
        entry.Ver = v;
        // The size stays text: an empty one must not pass for 0, or the row with 0 bytes on disk
        // would give AlreadyDownloaded instead of Download.
        entry.Size = QString::fromUtf8(c.size);
        EXPECT_EQ(decideDownload(entry, client, c.facts), c.expected) << c.what;
    }
}

TEST(DecisionLogText, TheLinesAfterTheFileName) {
    EXPECT_EQ(decisionLogText(Decision::OtherEdition), u":客户端类型不同,取消下载.");
    EXPECT_EQ(decisionLogText(Decision::AlreadyInstalled), u":已升级,取消下载.");
    EXPECT_EQ(decisionLogText(Decision::AlreadyPrepared), u":已准备好,取消下载.");
    EXPECT_EQ(decisionLogText(Decision::AlreadyDownloaded), u":下载完毕,取消下载.");
    EXPECT_EQ(decisionLogText(Decision::Download), u":开始下载.");
}

} // namespace

namespace {

// A link in the download folder (a subfolder or the file itself) carried the download and its
// inflated file to wherever the link pointed, outside both folders.
TEST(GatherFacts, LinkInTheDownloadFolderRefusesTheName) {
    QTemporaryDir app;
    QTemporaryDir elsewhere;
    const FolderLayout folders{app.path() + u'/', app.path() + QStringLiteral("/DownLoad/")};
    // mkpath also creates DownLoad itself, which the links below need as their parent.
    ASSERT_TRUE(QDir().mkpath(folders.downloadFolder + QStringLiteral("plain")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), folders.downloadFolder + QStringLiteral("sub")));
    // The target does not exist, so an existence check that follows links would miss this one. The
    // entry is named prog.Zzip; prog is where it would be inflated.
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("x")),
                            folders.downloadFolder + QStringLiteral("prog")));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("y")),
                            folders.downloadFolder + QStringLiteral("lib.Zzip")));
    const TUpdate entry{QStringLiteral("sub/a.Zzip"), QStringLiteral("1"), QStringLiteral("5"), {}, false};
    struct Case {
        const char* name;
        bool refused;
    } cases[] = {
        {"sub/a.Zzip", true},    {"prog.Zzip", true}, {"lib.Zzip", true},
        {"plain/a.Zzip", false}, {"a.Zzip", false},
    };
    for (const Case& c : cases) {
        TUpdate e = entry;
        e.FileName = QString::fromLatin1(c.name);
        const DiskFacts facts = gatherFacts(e.FileName, folders);
        EXPECT_EQ(facts.throughLink, c.refused) << c.name;
        // Comparing two booleans tests both directions: the names without a link must not be
        // refused, whichever other decision they get.
        EXPECT_EQ(decideDownload(e, QStringLiteral("Quillmark"), facts) == Decision::Refused, c.refused)
            << c.name;
    }
}

} // namespace
