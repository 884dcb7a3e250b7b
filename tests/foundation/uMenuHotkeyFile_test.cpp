/*
 * Formats menu names and their hotkeys as a GBK XML file, reads it back and looks up single
 * entries. The writer is pinned byte by byte, and the reader is tested both on the writer's output
 * and on XML written by hand. Reading gives an optional list, so input that is not a hotkey file
 * is distinct from a list without entries.
 */
#include "foundation/uMenuHotkeyFile.h"
#include "platform/Gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MenuHotkeyFile, WritesGbkWithItsOwnDeclaration) {
    // The declaration ends in CRLF, the other lines in LF alone.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n"
                                "<MenuShorCut version=\"1.0\" note=\"" +
                                gbk::encode("请不要尝试手工修改以下内容") +
                                "\">\n"
                                "  <enum menuname=\"" +
                                gbk::encode("买入") +
                                "\" hotkeys=\"Ctrl+B\" />\n"
                                "  <enum menuname=\"A&amp;B\" hotkeys=\"F5\" />\n"
                                "</MenuShorCut>\n";
    EXPECT_EQ(FormatMenuHotkeys({{"买入", "Ctrl+B"}, {"A&B", "F5"}}), expected);
}

TEST(MenuHotkeyFile, RoundTripThroughTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("menuhotkeycfg.xml");
    // The quote and angle brackets in the last name survive only if the writer escapes them inside
    // the attribute.
    const QList<MenuHotkey> entries = {{"买入", "Ctrl+B"}, {"卖出", "Ctrl+Shift+S"}, {"撤单\"<>", "F12"}};
    ASSERT_TRUE(WriteMenuHotkeyFile(path, entries));
    EXPECT_EQ(ReadMenuHotkeyFile(path), entries);
    EXPECT_EQ(FindMenuHotkeys(entries, "卖出"), "Ctrl+Shift+S");
    // A name that is not in the list gives an empty text, the same as an entry with no hotkey.
    EXPECT_EQ(FindMenuHotkeys(entries, "没有"), "");
}

TEST(MenuHotkeyFile, BadOrForeignInputGivesNothing) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"other root",
         "<?xml version=\"1.0\" encoding=\"gbk\"?><Other><enum menuname=\"a\" hotkeys=\"F1\"/></Other>"},
        {"not xml", "MenuShorCut"},
        {"unclosed", "<MenuShorCut><enum menuname=\"a\""},
        {"empty", ""},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseMenuHotkeys(c.bytes).has_value()) << c.name;
    EXPECT_FALSE(ReadMenuHotkeyFile("/nonexistent/menuhotkeycfg.xml").has_value());
}

TEST(MenuHotkeyFile, ReadsUtf8DeclaredFilesAndMissingAttributes) {
    // The declared encoding decides how the bytes are decoded: these UTF-8 bytes read as GBK would
    // give another name.
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MenuShorCut><enum menuname=\"" +
                            QString("买入").toUtf8() + "\" hotkeys=\"F2\"/><enum/></MenuShorCut>";
    const auto entries = ParseMenuHotkeys(utf8);
    ASSERT_TRUE(entries.has_value());
    // The bare enum element is kept as an entry with two empty texts, not skipped.
    EXPECT_EQ(*entries, (QList<MenuHotkey>{{"买入", "F2"}, {"", ""}}));
}

} // namespace
