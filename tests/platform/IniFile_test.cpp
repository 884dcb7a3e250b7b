#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("Client.ini"); }
    void writeRaw(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(IniFileTest, MissingFileAndKeysGiveDefaults) {
    IniFile ini(path());
    EXPECT_EQ(ini.readString("Param", "Caption", "x"), "x");
    EXPECT_EQ(ini.readInteger("Param", "Port", 3800), 3800);
    EXPECT_TRUE(ini.readBool("Param", "SaveId", true));
    EXPECT_FALSE(ini.sectionExists("Param"));
    EXPECT_FALSE(QFile::exists(path())) << "reading must not create the file";
}

TEST_F(IniFileTest, SectionsAndKeysIgnoreCase) {
    writeRaw("[Update]\r\nDownloadType=1\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("update", "DownLoadType", 0), 1);
    ASSERT_TRUE(ini.writeString("UPDATE", "downloadtype", "2"));
    EXPECT_EQ(ini.readSection("Update"), QStringList{"DownloadType"});
    EXPECT_EQ(ini.readString("Update", "DownloadType"), "2");
}

TEST_F(IniFileTest, KeepsGbkBytesOnDisk) {
    const QString section = QString::fromUtf8("在线升级");
    const QString value = QString::fromUtf8("请不要修改");
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString(section, "URL", value));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.contains(QByteArray::fromHex("d4dacfdfc9fdbcb6"))) << raw.toHex().constData();  // 在线升级 in GBK
    EXPECT_EQ(IniFile(path()).readString(section, "url"), value);
}

TEST_F(IniFileTest, NumbersIgnoreTheLocaleAndRejectJunk) {
    writeRaw("[a]\nn= 42 \nbad=4x\nf=1.5\nb=yes\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("a", "n", -1), 42);
    EXPECT_EQ(ini.readInteger("a", "bad", -1), -1);
    EXPECT_DOUBLE_EQ(ini.readFloat("a", "f", 0), 1.5);
    EXPECT_TRUE(ini.readBool("a", "b", true));
    EXPECT_FALSE(ini.readBool("a", "b", false));
}

TEST_F(IniFileTest, DeleteKeyAndSection) {
    IniFile ini(path());
    ini.writeString("s1", "k1", "v1");
    ini.writeString("s1", "k2", "v2");
    ini.writeString("s2", "k", "v");
    ASSERT_TRUE(ini.deleteKey("S1", "K1"));
    EXPECT_FALSE(ini.valueExists("s1", "k1"));
    EXPECT_EQ(ini.readSectionValues("s1"), QStringList{"k2=v2"});
    ASSERT_TRUE(ini.eraseSection("S2"));
    EXPECT_EQ(ini.readSections(), QStringList{"s1"});
}

TEST_F(IniFileTest, WritesThroughObjectsSharingAFile) {
    IniFile a(path());
    IniFile b(path());
    a.writeString("s", "one", "1");
    b.writeString("s", "two", "2");  // must not lose a's write
    a.writeString("s", "three", "3");  // must not lose b's write
    EXPECT_EQ(IniFile(path()).readSectionValues("s"), (QStringList{"one=1", "two=2", "three=3"}));
    EXPECT_EQ(b.readString("s", "three"), "3");
}

} // namespace

namespace {

// The parser stopped at a NUL byte: every section after it was unseen, and the next write
// dropped them from the file.
TEST_F(IniFileTest, NulByteInTheFileHidesAndLosesNothingAfterIt) {
    writeRaw(QByteArray("[A]\r\nx=1\r\n\0\0[B]\r\ny=2\r\n", 22));
    IniFile ini(path());
    EXPECT_EQ(ini.readString("B", "y", "none"), "2");
    ASSERT_TRUE(ini.writeString("A", "z", "3"));
    IniFile again(path());
    EXPECT_EQ(again.readString("A", "x"), "1");
    EXPECT_EQ(again.readString("A", "z"), "3");
    EXPECT_EQ(again.readString("B", "y"), "2");
}

// A file that exists but cannot be read was taken as empty, and a write replaced all of its
// settings with the one key written.
TEST_F(IniFileTest, UnreadableFileIsNeverOverwritten) {
    writeRaw("[A]\r\nx=1\r\n");
    QFile::setPermissions(path(), QFileDevice::WriteOwner);
    QFile probe(path());
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the file stays readable for this user";
    IniFile ini(path());
    EXPECT_FALSE(ini.writeString("A", "z", "3"));
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(IniFile(path()).readString("A", "x"), "1");
}

// A key of the unnamed section named by the byte-order mark's bytes was written at byte 0,
// where the next read took them for the mark and dropped the key.
TEST_F(IniFileTest, KeyNamedByByteOrderMarkSurvivesAWrite) {
    const QByteArray files[] = {
        QByteArray("\r\xEF\xBB\xBF="),                   // the fuzzer's five bytes
        QByteArray("\n\xEF\xBB\xBFLType=1\n[A]\nx=2\n"), // a name that goes on after the mark
        QByteArray("\xEF\xBB\xBF\n\xEF\xBB\xBF=3\n"),    // a file with the mark, then such a key
    };
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        writeRaw(bytes);
        IniFile ini(path());
        const QStringList before = ini.readSectionValues("");
        ASSERT_FALSE(before.isEmpty());
        ASSERT_TRUE(ini.writeString("A", "z", "3"));
        IniFile again(path());
        EXPECT_EQ(again.readSectionValues(""), before);
        ASSERT_TRUE(again.writeString("A", "z", "4"));
        EXPECT_EQ(IniFile(path()).readSectionValues(""), before);
    }
}

} // namespace
