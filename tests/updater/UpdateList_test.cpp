/*
 * Checks the functions that turn update lists, service answers, addresses, file names and sizes
 * into values the updater works with, calling each with literal text and comparing the result. The
 * tests share no state and need no order. ParseUpdateList can refuse its text, so its tests assert
 * the result before looking inside; ParseServiceList returns a plain list, which is empty for an
 * empty text.
 */
#include "UpdateList.h"

#include <gtest/gtest.h>

using namespace updrift;

namespace {

// Puts other text around the [update] block, so a list built here also shows that the parser skips
// what stands before and after it.
QString listText(const QString& body) {
    return QStringLiteral("junk[update]") + body + QStringLiteral("[/update]tail");
}

TEST(ParseUpdateList, ReadsNumberedEntries) {
    const auto list = ParseUpdateList(listText(QStringLiteral(
        "<FileCount>2</FileCount>"
        "<FileName1> Quillmark.Zzip "
        "</FileName1><Ver1>1.0.2.0</Ver1><Size1>1234</Size1><Url1>http://h/Download/Quillmark.Zzip</Url1>"
        "<FileName2>plugins/pl_trigger.so.Zzip</FileName2><Ver2>2.0.0.1</Ver2><Size2>77</Size2><Url2>h/"
        "b.Zzip</Url2>")));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ((*list)[0].FileName, u"Quillmark.Zzip"); // trimmed
    EXPECT_EQ((*list)[0].Ver, u"1.0.2.0");
    EXPECT_EQ((*list)[0].Size, u"1234");
    EXPECT_EQ((*list)[0].Url, u"http://h/Download/Quillmark.Zzip");
    EXPECT_FALSE((*list)[0].Ready);
    EXPECT_EQ((*list)[1].FileName, u"plugins/pl_trigger.so.Zzip");
    EXPECT_EQ((*list)[1].Url, u"h/b.Zzip");
}

TEST(ParseUpdateList, RefusesWhatIsNoList) {
    // Refused in turn: no text, a block without a count, a count of zero, one that is no number, a
    // negative one, one beyond a 32-bit int (99999999999 against 2147483647), and a count with no
    // [update] block around it.
    for (const QString& text :
         {QString(), QStringLiteral("[update][/update]"),
          listText(QStringLiteral("<FileCount>0</FileCount>")),
          listText(QStringLiteral("<FileCount>two</FileCount>")),
          listText(QStringLiteral("<FileCount>-1</FileCount>")),
          listText(QStringLiteral("<FileCount>99999999999</FileCount><FileName1>a</FileName1>")),
          QStringLiteral("<FileCount>1</FileCount><FileName1>a.Zzip</FileName1>")})
        EXPECT_FALSE(ParseUpdateList(text)) << text.toStdString();
}

TEST(ParseUpdateList, MissingTagsGiveEmptyValues) {
    const auto list =
        ParseUpdateList(listText(QStringLiteral("<FileCount>2</FileCount><FileName1>a.Zzip</"
                                                "FileName1><Ver1>1</Ver1><Size1>3</Size1><Url1>u</Url1>")));
    ASSERT_TRUE(list);
    // FileCount decides the length, not the entries found: a count of 2 with tags for entry 1
    // alone still gives two entries.
    ASSERT_EQ(list->size(), 2);
    EXPECT_TRUE((*list)[1].FileName.isEmpty());
    EXPECT_TRUE((*list)[1].Size.isEmpty());
}

TEST(ParseUpdateList, CutsLongNamesAtCharacterBoundaries) {
    const QString name = QString(70, u'x');
    const QString chinese = QString(40, QChar(0x5347)); // 80 GBK bytes
    const auto list = ParseUpdateList(listText(QStringLiteral("<FileCount>2</FileCount><FileName1>") + name +
                                               QStringLiteral("</FileName1><FileName2>") + chinese +
                                               QStringLiteral("</FileName2><Url1>") + QString(300, u'u') +
                                               QStringLiteral("</Url1>")));
    ASSERT_TRUE(list);
    EXPECT_EQ((*list)[0].FileName.size(), kMaxFileNameLength);
    EXPECT_EQ((*list)[0].Url.size(), kMaxUrlLength);
    // The limit counts GBK bytes, two for each of these characters: 31 take 62 bytes and a 32nd
    // would make 64, past the limit, so the cut falls after a whole character.
    EXPECT_EQ((*list)[1].FileName, QString(31, QChar(0x5347)));
}

TEST(ParseServiceList, SplitsEntriesAndIgnoresTheTail) {
    // '&' parts the fields and '#' the entries. The text behind the '##' is dropped although it
    // has three fields.
    const QList<TUpdate> list =
        ParseServiceList(QStringLiteral("a.Zzip&1.0&10#sub/b.Zzip&2.0&x##partial&3&4"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].FileName, u"a.Zzip");
    EXPECT_EQ(list[0].Ver, u"1.0");
    EXPECT_EQ(list[0].Size, u"10");
    EXPECT_TRUE(list[0].Url.isEmpty());
    EXPECT_EQ(list[1].FileName, u"sub/b.Zzip");
    EXPECT_EQ(list[1].Size, u"x");
    EXPECT_TRUE(ParseServiceList(QString()).isEmpty());
}

TEST(MakeListUrl, SameAddressWithOrWithoutTheFinalSlash) {
    EXPECT_EQ(MakeListUrl(QStringLiteral("http://h:8080/up")), u"http://h:8080/up/Download/update.txt");
    EXPECT_EQ(MakeListUrl(QStringLiteral("http://h:8080/up/")), u"http://h:8080/up/Download/update.txt");
    EXPECT_EQ(MakeListUrl(QString()), u"Download/update.txt");
}

TEST(ConfinedZzipName, KeepsNamesBelowTheFolderOnly) {
    // Either slash parts folders and comes out as '/', and the extension matches in '.zzip' too.
    // The path is judged as a whole: 'sub/../../a.Zzip' goes down one folder and up two, so it
    // ends above the start. A bare '.Zzip' would leave no name once inflated.
    struct Case {
        const char* name;
        const char* confined; // nullptr: refused
    } cases[] = {
        {"Quillmark.Zzip", "Quillmark.Zzip"},
        {"plugins/pl_trigger.so.Zzip", "plugins/pl_trigger.so.Zzip"},
        {"plugins\\pl_trigger.so.Zzip", "plugins/pl_trigger.so.Zzip"},
        {"./a.zzip", "a.zzip"},
        {"../a.Zzip", nullptr},
        {"sub/../../a.Zzip", nullptr},
        {"..\\a.Zzip", nullptr},
        {"/etc/a.Zzip", nullptr},
        {"\\etc\\a.Zzip", nullptr},
        {"C:a.Zzip", nullptr},
        {"a.txt", nullptr},
        {".Zzip", nullptr},
        {"sub/.Zzip", nullptr},
        {"", nullptr},
        {"a\nb.Zzip", nullptr},
    };
    for (const Case& c : cases) {
        const auto confined = ConfinedZzipName(QString::fromUtf8(c.name));
        if (c.confined)
            EXPECT_EQ(confined.value_or(QStringLiteral("<refused>")), QString::fromUtf8(c.confined))
                << c.name;
        else
            EXPECT_FALSE(confined) << c.name;
    }
}

// The first text is the listed file, the second the running client, with or without its folder.
// Names that differ by the leading S are two editions; a difference in letter case is none, and
// 'Quillmark.ini' is an ordinary file.
TEST(IsOtherClientEdition, OnlyAnotherProgramNamedLikeTheClient) {
    EXPECT_TRUE(IsOtherClientEdition(QStringLiteral("SQuillmark.Zzip"), QStringLiteral("Quillmark")));
    EXPECT_FALSE(IsOtherClientEdition(QStringLiteral("quillmark.zzip"), QStringLiteral("Quillmark")));
    EXPECT_FALSE(IsOtherClientEdition(QStringLiteral("Quillmark.Zzip"), QStringLiteral("/opt/q/Quillmark")));
    EXPECT_FALSE(IsOtherClientEdition(QStringLiteral("SQuillmark.Zzip"), QStringLiteral("SQuillmark")));
    EXPECT_TRUE(IsOtherClientEdition(QStringLiteral("Quillmark.Zzip"), QStringLiteral("SQuillmark")));
    EXPECT_FALSE(IsOtherClientEdition(QStringLiteral("Quillmark.ini.Zzip"), QStringLiteral("SQuillmark")));
    EXPECT_FALSE(IsOtherClientEdition(QStringLiteral("Updrift.Zzip"), QStringLiteral("Quillmark")));
}

TEST(ListedSize, NumbersOfZeroOrMore) {
    EXPECT_EQ(ListedSize(QStringLiteral("0")), 0);
    EXPECT_EQ(ListedSize(QStringLiteral(" 1024 ")), 1024);
    EXPECT_FALSE(ListedSize(QStringLiteral("-1")));
    // The whole text has to be a number, so this is refused, not read as 12.
    EXPECT_FALSE(ListedSize(QStringLiteral("12k")));
    EXPECT_FALSE(ListedSize(QString()));
}

} // namespace

namespace {

TEST(ParseUpdateList, FirstOpeningTagAndTheFirstClosingTagAfterIt) {
    // The stray closing Ver1 tag precedes the opening one and must not end its value. FileName10
    // stands ahead of FileName1 because a match on the bare prefix would pick up 'x'.
    const auto list = ParseUpdateList(QStringLiteral("[update]<FileCount>1</FileCount></Ver1><Ver1>first</"
                                                     "Ver1><Ver1>second</Ver1><FileName10>x</FileName10>"
                                                     "<FileName1>a.Zzip</FileName1>[/update]"));
    ASSERT_TRUE(list);
    EXPECT_EQ((*list)[0].Ver, u"first");
    EXPECT_EQ((*list)[0].FileName, u"a.Zzip");
}

} // namespace
