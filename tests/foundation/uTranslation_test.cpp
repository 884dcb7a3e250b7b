/*
 * Checks how texts are looked up in a translation library and when the source text is kept
 * instead. Each lookup test builds a TranslationFolder with a language setting and perhaps a
 * library, calls load(), and then uses the free lookup functions, which take no folder because
 * they work on process-wide state. load() therefore has to come before the lookups, and its result
 * tells whether translation is in use. Other tests cover the key table, the language setting kept
 * in Client.ini, lookups from several threads and the small text-splitting helpers.
 */
#include "foundation/TranslationFixture.h"
#include "foundation/uTranslation.h"
#include "platform/IniFile.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// With translation off, the functions hand back the source or default text unchanged, so callers
// need no check of their own. The error row shows that even the bracketed form is not reformatted,
// and a resource comes back empty.
TEST(TranslationIdentity, ChineseOrNoLibraryLeavesEveryTextAsWritten) {
    struct Case {
        const char* name;
        int lType;
        bool withLibrary;
    };
    const Case cases[] = {{"chinese", 2052, true}, {"no Client.ini", 0, true}, {"no library", 1033, false}};
    for (const Case& c : cases) {
        // Names the case in failure messages, since the checks below are the same for the three of
        // them.
        SCOPED_TRACE(c.name);
        TranslationFolder folder(c.lType, c.withLibrary);
        EXPECT_FALSE(folder.load());
        EXPECT_FALSE(IsTranslationActive());
        EXPECT_EQ(TranslateText("操作提示", kTransMsg), "操作提示");
        EXPECT_EQ(TranslateText("买入", kTransDict), "买入");
        EXPECT_EQ(TranslateText("12", kTransErr, "[12][资金不足][相关参数:a]"), "[12][资金不足][相关参数:a]");
        EXPECT_EQ(TranslateByKey("SQuillmark.frmWaitting.Caption", "请稍候"), "请稍候");
        EXPECT_EQ(TranslateTradeWords("上海交易所买入"), "上海交易所买入");
        EXPECT_TRUE(LoadTranslatedResource("SQUILLMARK_FRMWAITTING_IMG1", "JPEG").isEmpty());
    }
}

// A message without a translation yields the default text if there is one, else the source. For
// kTransErr the source is an error code and the default text is the server's message: the code is
// tried first, then the message itself, so "99" with 委托数量错误 is still translated. A message in
// brackets is split into code, text and remainder, blanks around the parts are dropped, and the
// remainder goes on a second line after \r\n.
TEST(TranslationText, EachKindWithTheEnglishLibrary) {
    TranslationFolder folder(kEnglishLType);
    ASSERT_TRUE(folder.load());
    ASSERT_TRUE(IsTranslationActive());
    struct Case {
        const char* source;
        char kind;
        const char* defaultText;
        const char* expected;
    };
    const Case cases[] = {
        {"操作提示", kTransMsg, "", "Notice"},
        {"没有译文", kTransMsg, "", "没有译文"},
        {"没有译文", kTransMsg, "缺省", "缺省"},
        {"买入", kTransDict, "", "Buy"},
        {"-61", '3', "", "Contract not found"},
        {"12", kTransErr, "[12][资金不足][相关参数:x=1]", "[12][Insufficient funds]\r\n[Parameters:x=1]"},
        {"13", kTransErr, "[13][资金不足][无]", "[13][资金不足]\r\n[无]"},
        {"12", kTransErr, " [ 12 ] [资金不足]\r\n[其他] ", "[12][Insufficient funds]\r\n[其他]"},
        // A plain server text is looked up as it is, never rewritten into brackets.
        {"12", kTransErr, "资金不足", "Insufficient funds"},
        {"99", kTransErr, "资金不足", "资金不足"},
        {"99", kTransErr, "委托数量错误", "Wrong order quantity"},
        {"", kTransErr, "委托数量错误", "Wrong order quantity"},
        {"99", kTransErr, "[99]资金不足", "[99]资金不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + std::string(" / ") + c.defaultText);
        EXPECT_EQ(TranslateText(QString::fromUtf8(c.source), c.kind, QString::fromUtf8(c.defaultText)),
                  QString::fromUtf8(c.expected));
    }
}

// Longer words have to be replaced before the shorter ones they contain: with 买 first, 买入 would
// end as "Buy入" instead of "Buy". 上海交易 is replaced as a unit, which leaves the 所 behind in
// "SHFE所".
TEST(TranslationText, TradeWordsAreReplacedInOrder) {
    TranslationFolder folder(kEnglishLType);
    ASSERT_TRUE(folder.load());
    EXPECT_EQ(TranslateTradeWords("上海交易所 投机 买入 卖 平仓"), "SHFE所 Spec Buy Sell Close");
    EXPECT_EQ(TranslateTradeWords("大连交易买"), "DCEBuy");
}

TEST(TranslationText, TradeWordWithoutTranslationIsNeverRewrittenIntoAnotherWord) {
    // The partial library has no "上海" and no "买入": "买入" once became "买入入" (its "买" was
    // replaced by the untranslated "买入") and "上海交易所" became "上海所".
    TranslationFolder folder(kEnglishLType, true, "partial");
    ASSERT_TRUE(folder.load());
    struct Case {
        const char* text;
        const char* expected;
    };
    // A word that is found but has no translation must be kept whole and shielded from the shorter
    // words. The last two rows show that its neighbours are still translated.
    const Case cases[] = {
        {"买入", "买入"},
        {"上海交易所", "上海交易所"},
        {"买", "买"},
        {"卖出 买入", "Sell 买入"},
        {"大连交易所 卖 开仓", "DCE所 Sell Open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TranslateTradeWords(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

// A key that is not found gives the default text, and a resource that is not found gives empty
// data.
TEST(TranslationKeys, KeyMatchesWithoutRegardToCaseAndBlanks) {
    TranslationFolder folder(kEnglishLType);
    ASSERT_TRUE(folder.load());
    EXPECT_EQ(TranslateByKey("SQuillmark.frmWaitting.Caption", "请稍候"), "Please wait");
    EXPECT_EQ(TranslateByKey("  squillmark.FRMWAITTING.caption ", "请稍候"), "Please wait");
    EXPECT_EQ(TranslateByKey("SQuillmark.frmNone.Caption", "缺省"), "缺省");
    EXPECT_FALSE(LoadTranslatedResource("SQUILLMARK_FRMWAITTING_IMG1", "JPEG").isEmpty());
    EXPECT_TRUE(LoadTranslatedResource("SQUILLMARK_FRMWAITTING_NONE", "JPEG").isEmpty());
}

TEST(TranslationKeys, UpdaterUsesTheWholeTable) {
    // The updater resolves its keys in the same table as the client: no rows cut off.
    const auto table = TransKeyTable();
    // Finding the last row at its own index shows that the lookup reaches the end of the table.
    EXPECT_EQ(FindTransKeyRow(table, table.back().key), static_cast<int>(table.size()) - 1);
    EXPECT_STREQ(kTransKeyPrefixes[kUpdaterKeyPrefix], "Updrift");
    EXPECT_STREQ(kTransKeyPrefixes[kClientKeyPrefix], "SQuillmark");
}

TEST(TranslationKeys, EveryKeyIsUniqueAndWellFormed) {
    const auto table = TransKeyTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].key);
        // Doubles as the uniqueness check: two rows with equal keys would get the same index from
        // the lookup, so one of them would fail here.
        EXPECT_EQ(FindTransKeyRow(table, table[i].key), static_cast<int>(i));
        const QString key = QString::fromUtf8(table[i].key);
        bool knownPrefix = false;
        for (const char* prefix : kTransKeyPrefixes)
            knownPrefix = knownPrefix || key.startsWith(QString::fromUtf8(prefix) + ".");
        EXPECT_TRUE(knownPrefix);
        // Two dots mean at least three segments, as in SQuillmark.frmWaitting.Caption.
        EXPECT_GE(key.count('.'), 2);
    }
}

// The language falls back to Chinese once the fourth version part reaches resetFrom: 7 stays below
// 8, while 8 against 8 and 7 against 7 reset. A program of another name is not affected even at 8.
TEST(TranslationSetting, FourthVersionPartResetsTheLanguage) {
    struct Case {
        const char* name;
        const char* subdir;
        const char* program;
        int resetFrom;
        bool active;
    };
    const Case cases[] = {
        {"client, 1.0.0.7", "", "Quillmark", 8, true},
        {"client, 1.0.0.8", "v8", "Quillmark", 8, false},
        {"other program, 1.0.0.8", "v8", "Other", 8, true},
        {"updater, 1.0.0.7", "", "Quillmark", 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TranslationFolder folder(kEnglishLType, true, c.subdir);
        EXPECT_EQ(folder.load(c.program, c.resetFrom), c.active);
        EXPECT_EQ(IsTranslationActive(), c.active);
        // The reset is also written to the ini, so the next start finds Chinese there; without a
        // reset the stored value must stay as it was.
        EXPECT_EQ(IniFile(folder.iniPath()).readInteger("Language", "LType", 0),
                  c.active ? kEnglishLType : kChineseLType);
    }
}

// Chinese is the source language and has no library, and 1041 has no file in this folder. Both
// give an empty path rather than the name of a missing file.
TEST(TranslationSetting, LibraryPathOnlyForAnExistingFile) {
    TranslationFolder folder(kEnglishLType);
    EXPECT_TRUE(TranslationLibraryPath(folder.dir.path(), kChineseLType).isEmpty());
    EXPECT_TRUE(TranslationLibraryPath(folder.dir.path(), 1041).isEmpty());
    EXPECT_EQ(QFileInfo(TranslationLibraryPath(folder.dir.path(), kEnglishLType)).fileName(),
              "Idiomat1033.so");
}

TEST(TranslationSetting, SaveLanguageSettingWritesClientIni) {
    TranslationFolder folder(kEnglishLType);
    // SaveLanguageSetting takes no path, so the folder is loaded first and the value is then
    // looked for in that folder's ini.
    folder.load();
    EXPECT_TRUE(SaveLanguageSetting("Language", "LType", "2052"));
    EXPECT_EQ(IniFile(folder.iniPath()).readInteger("Language", "LType", 0), 2052);
}

// Lookups share the loaded library, so an answer kept in a common buffer could reach the wrong
// thread. Adding t to the loop index makes neighbouring threads ask for different texts at the
// same step.
TEST(TranslationThreads, ConcurrentLookupsKeepTheirOwnAnswers) {
    TranslationFolder folder(kEnglishLType);
    ASSERT_TRUE(folder.load());
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while threads run; wrong is shared by reference
        // and outlives them thanks to the joins below.
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 500; ++i) {
                const bool msg = (i + t) % 2 == 0;
                const QString got =
                    msg ? TranslateText("操作提示", kTransMsg) : TranslateText("卖出", kTransDict);
                if (got != (msg ? "Notice" : "Sell"))
                    ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Before and After split at the first separator, and both are empty when there is none, so "abc"
// does not come back as a whole. Pieces count from 1, unlike the fields of
// TToolKit::GetDelimitedField; 0 and numbers past the end give an empty text.
TEST(TranslationTextOps, SeparatorPieces) {
    EXPECT_EQ(TextBeforeSeparator("a=b=c", '='), "a");
    EXPECT_EQ(TextAfterSeparator("a=b=c", '='), "b=c");
    EXPECT_EQ(TextBeforeSeparator("abc", '='), "");
    EXPECT_EQ(TextAfterSeparator("abc", '='), "");
    EXPECT_EQ(GetSeparatedPiece("a]b]c", ']', 2), "b");
    EXPECT_EQ(GetSeparatedPiece("a]b]c", ']', 3), "c");
    EXPECT_EQ(GetSeparatedPiece("a]b]c", ']', 4), "");
    EXPECT_EQ(GetSeparatedPiece("a]b]c", ']', 0), "");
}

} // namespace
