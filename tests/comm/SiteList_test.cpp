// Client.ini [LoginServer] as the running client reads it.

#include "comm/SiteList.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A port outside 1 to 65535, missing or not a number becomes 0, while name and address are still
// returned. Blanks around the address stay. Overlong parts are cut: 60 Chinese characters to 25,
// which are 50 bytes in GBK, and the address to 16 characters.
TEST(SiteList, LinesTable) {
    const struct {
        QString line;
        QString name, address;
        std::uint16_t port;
    } rows[] = {
        {"总部;192.168.1.10;8008", "总部", "192.168.1.10", 8008},
        {"a; 10.0.0.1 ;65535", "a", " 10.0.0.1 ", 65535},
        {"a;10.0.0.1", "a", "10.0.0.1", 0},
        {"a;10.0.0.1;x", "a", "10.0.0.1", 0},
        {"a;10.0.0.1;70000", "a", "10.0.0.1", 0}, // not its low 16 bits: another port
        {"a;10.0.0.1;0", "a", "10.0.0.1", 0},
        {"a;10.0.0.1;-1", "a", "10.0.0.1", 0},
        {"", "", "", 0},
        {"x;y;1;extra", "x", "y", 1},
        {QString(60, QChar(u'站')) + ";1234567890.1234567890;1", QString(25, QChar(u'站')),
         "1234567890.12345", 1},
    };
    for (const auto& row : rows) {
        const TServerItem item = ParseSiteLine(row.line);
        EXPECT_EQ(item.Name, row.name) << row.line.toStdString();
        EXPECT_EQ(item.Address, row.address) << row.line.toStdString();
        EXPECT_EQ(item.Port, row.port) << row.line.toStdString();
    }
}

TEST(SiteList, AbsentKeysTakeTheTestSite) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("Client.ini"));
    EXPECT_TRUE(LoadSiteList(ini).isEmpty());
    ini.writeInteger("LoginServer", "Count", 2);
    ini.writeString("LoginServer", "Server1", "one;10.0.0.1;7000");
    const QList<TServerItem> sites = LoadSiteList(ini);
    // The size must be right before sites[0] and sites[1] are read, so a failure stops the test
    // here.
    ASSERT_EQ(sites.size(), 2);
    EXPECT_EQ(sites[0].Name, "one");
    EXPECT_EQ(sites[1].Name, "test");
    EXPECT_EQ(sites[1].Address, "127.0.0.1");
    EXPECT_EQ(sites[1].Port, 8008);

    EXPECT_EQ(ReadCurrentSiteIndex(ini), 0);
    ASSERT_TRUE(WriteCurrentSiteIndex(ini, 2));
    // A second IniFile on the same path proves that the index reached the file and not just the
    // first object.
    EXPECT_EQ(ReadCurrentSiteIndex(IniFile(dir.filePath("Client.ini"))), 2);
    EXPECT_EQ(SiteByIndex(sites, 2)->Name, "test");
    // Site indexes count from 1, so 0 means no site and 3 is past the end of two.
    EXPECT_EQ(SiteByIndex(sites, 0), nullptr);
    EXPECT_EQ(SiteByIndex(sites, 3), nullptr);
}

} // namespace
