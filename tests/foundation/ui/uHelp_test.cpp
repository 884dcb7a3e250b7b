/*
 * Checks that ShowHelp hands exactly one file to the opener: the topic page if it exists below the
 * help folder, else the help file itself, and nothing when neither lies inside the base folder.
 */
#include "foundation/ui/uHelp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(HtmlHelp, OpensTheTopicElseTheFileNeverOutside) {
    QTemporaryDir dir;
    touch(dir.filePath("help/order.htm"));
    touch(dir.filePath("help.chm"));
    // This file exists, so the topic that points to it is turned down for leaving the folder, not
    // for being missing.
    touch(dir.filePath("secret.txt"));
    QList<QUrl> opened;
    auto open = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    struct Case {
        const char* topic;
        QString expected;
    };
    const Case cases[] = {
        {"order.htm", dir.filePath("help/order.htm")},
        {"missing.htm", dir.filePath("help.chm")},
        {"../secret.txt", dir.filePath("help.chm")},
        {"", dir.filePath("help.chm")},
    };
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_TRUE(THtmlHelp::ShowHelp("help.chm", c.topic, dir.path(), open)) << c.topic;
        ASSERT_EQ(opened.size(), 1) << c.topic;
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(c.expected)) << c.topic;
    }
    opened.clear();
    // With the base moved down to help, the help file itself now lies outside, and the topic does
    // not exist either.
    EXPECT_FALSE(THtmlHelp::ShowHelp("../secret.txt", "none.htm", dir.path() + "/help", open));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
