#include "DownloadDecision.h"

#include <gtest/gtest.h>

using namespace updrift;

namespace {

TEST(DecideDownload, FirstRuleThatAppliesDecides) {
    const QString client = QStringLiteral("Quillmark");
    const QString v = QStringLiteral("1.0.2.0");
    const QString old = QStringLiteral("1.0.1.0");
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
