// Version-1 text packets: bytes pinned by hand, the trailing-row behaviour callers rely
// on, the writer's refusals and the reader's answer to malformed bodies.
#include "foundation/BizPacketImpl.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace {

// Taking a string_view keeps the full length of an sv literal, so a body holding a NUL arrives
// whole. The literals are split after most separators because a hex escape swallows every hex
// digit that follows: "\x01" and "0" in one literal would be a single escape.
QByteArray raw(std::string_view s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Copies by length instead of up to a NUL. The result is a deep copy, so a snapshot taken before a
// refused call stays comparable after the packer has worked on its buffer.
QByteArray packed(const TBizPacker& p) {
    return QByteArray(p.GetBuffer(), p.GetLength());
}

// A two-dataset answer as a server sends it.
const QByteArray kTwoDatasets = raw("0002\x01"
                                    "00000003\x01"
                                    "fund_account\x01"
                                    "money\x01"
                                    "3000000001\x01"
                                    "12.50\x01"
                                    "2\x01"
                                    "-1\x01"
                                    "3\x01"
                                    "abc\x01"
                                    "0001\x01"
                                    "00000001\x01"
                                    "x\x01"
                                    "\xb3\xcc\xd0\xf2\x01"sv); // GBK for "程序"

// No AddRecord is called: EndPack itself posts the row being filled, which is why the record count
// is 1.
TEST(Biz1Packer, OneRowRequestIsTheValuesAndEndPack) {
    TBiz1Packer p;
    p.BeginPack();
    p.AddStrField("a", 10);
    p.AddIntField("b");
    p.GetField("a")->SetValue("x");
    p.GetField("b")->SetValue(7);
    p.EndPack();
    EXPECT_EQ(packed(p), raw("0002\x01"
                             "00000001\x01"
                             "a\x01"
                             "b\x01"
                             "x\x01"
                             "7\x01"sv));
    // Field count 5 bytes and record count 9 make a header of 14, then four items of one character
    // and a separator: 14 + 4 * 2 = 22.
    EXPECT_EQ(p.GetLength(), 22);
}

// AddRecord posts the filled row and starts a fresh one, and EndPack posts that one too. A caller
// who ends every row with AddRecord therefore sends one extra row of defaults: empty text, 0, and
// 0.00 at scale 2.
TEST(Biz1Packer, EndPackAfterAddRecordPostsOneMoreEmptyRow) {
    TBiz1Packer p;
    p.BeginPack();
    p.AddStrField("s", 8);
    p.AddIntField("i");
    p.AddFloatField("f", 2);
    p.GetField("s")->SetValue(QString::fromUtf8("程序"));
    // 3000000000 doesn't fit a signed 32-bit integer, so the digits come out right only if the
    // value stays 64 bits wide on its way to the packet.
    p.GetField("i")->SetValue(std::int64_t{3000000000});
    p.GetField("f")->SetValue(12.5);
    p.AddRecord();
    p.EndPack();
    EXPECT_EQ(packed(p), raw("0003\x01"
                             "00000002\x01"
                             "s\x01i\x01"
                             "f\x01"
                             "\xb3\xcc\xd0\xf2\x01"
                             "3000000000\x01"
                             "12.50\x01"
                             "\x01"
                             "0\x01"
                             "0.00\x01"sv));
}

// The row holding 1 reaches the packet without AddRecord because NewDataset posts it first. The
// name and code passed to NewDataset leave no trace in the expected bytes; a version-1 dataset is
// only counts, names and values.
TEST(Biz1Packer, NewDatasetPostsTheRowAndStartsAHeaderOfItsOwn) {
    TBiz1Packer p;
    p.BeginPack();
    p.AddIntField("a");
    p.GetField("a")->SetValue(1);
    p.NewDataset("ignored", 5);
    // The new dataset begins without fields, so names and field pointers of the previous one must
    // not be used after NewDataset.
    EXPECT_EQ(p.GetField("a"), nullptr);
    p.AddStrField("b", 4);
    p.GetField(0)->SetValue("2");
    p.EndPack();
    EXPECT_EQ(packed(p), raw("0001\x01"
                             "00000001\x01"
                             "a\x01"
                             "1\x01"
                             "0001\x01"
                             "00000001\x01"
                             "b\x01"
                             "2\x01"sv));
}

// Three rows are posted here, two by AddRecord and one by EndPack, yet the count stays zero: a row
// without fields adds no bytes to the body.
TEST(Biz1Packer, DatasetWithoutFieldsCountsNoRows) {
    TBiz1Packer p;
    p.BeginPack();
    p.AddRecord();
    p.AddRecord();
    p.EndPack();
    EXPECT_EQ(packed(p), raw("0000\x01"
                             "00000000\x01"sv));
}

TEST(Biz1Packer, ValueTextByFieldType) {
    struct Case {
        char type;
        std::uint8_t scale;
        BizValue value;
        QByteArray text;
    };
    // Text is trimmed and parsed for number fields, and text that is no number, an unset value and
    // null all become zero at the field's scale. Rounding works on the binary value: 2.5 and -0.25
    // are exact halves and go to the even digit (2 and -0.2), while 1.0005 is stored slightly low
    // and gives 1.000.
    const Case cases[] = {
        {'I', 0, BizValue(7), "7"},
        {'I', 0, BizValue("123"), "123"},
        {'I', 0, BizValue(" -42 "), "-42"},
        {'I', 0, BizValue(std::int64_t{9000000000}), "9000000000"},
        {'I', 0, BizValue(2.5), "2"}, // rounded half to even
        {'I', 0, BizValue("abc"), "0"},
        {'I', 0, BizValue(), "0"},
        {'I', 0, BizValue::null(), "0"},
        {'F', 2, BizValue(12.5), "12.50"},
        {'F', 2, BizValue("abc"), "0.00"},
        {'F', 2, BizValue(), "0.00"},
        {'F', 0, BizValue(3), "3"},
        {'F', 3, BizValue("1.0005"), "1.000"}, // the binary value lies below the half
        {'F', 1, BizValue(-0.25), "-0.2"},
        {'S', 0, BizValue(42), "42"},
        {'S', 0, BizValue(), ""},
        {'S', 0, BizValue::null(), ""},
        {'S', 0, BizValue(QString::fromUtf8("买入")), "\xc2\xf2\xc8\xeb"},
    };
    for (const Case& c : cases) {
        TBiz1Packer p;
        p.BeginPack();
        p.AddField("v", c.type, 10, c.scale);
        p.GetField("v")->SetValue(c.value);
        p.EndPack();
        // The first 16 bytes are the same in each case: 14 of header plus the name "v" and its
        // separator. What remains must be exactly one value and its separator.
        EXPECT_EQ(packed(p).mid(16), c.text + '\x01') << c.type << " " << c.value.toString().toStdString();
    }
}

TEST(Biz1Packer, RefusesRawAndUnknownTypes) {
    TBiz1Packer p;
    p.BeginPack();
    // A plain try block is used here because both the reason and the message are checked, which
    // EXPECT_THROW can't do.
    try {
        p.AddField("x", 'R', 10, 0);
        FAIL() << "no exception";
    } catch (const BizPackRefused& e) {
        EXPECT_EQ(e.reason(), BizPackRefused::Reason::UnsupportedType);
        EXPECT_STREQ(e.what(), "Not support field type \"R\".");
    }
    EXPECT_THROW(p.AddRawField("x", 10), BizPackRefused);
    EXPECT_THROW(p.AddField("x", 'C', 1, 0), BizPackRefused);
    // 14 is the bare header, 5 + 9 bytes, so none of the three refused fields left a part of its
    // name behind.
    EXPECT_EQ(p.GetLength(), 14);
}

// A separator inside a name or value would split it into two items and shift everything after it,
// and a NUL would cut the cell short when read. Each case must throw the right reason, and a
// refused byte must leave the packet as it was.
TEST(Biz1Packer, RefusesWhatTheReaderWouldMisreadAndKeepsThePacket) {
    using R = BizPackRefused::Reason;
    struct Case {
        const char* name;
        void (*act)(TBiz1Packer&);
        R reason;
    };
    const Case cases[] = {
        {"separator in a name",
         [](TBiz1Packer& p) {
             // The literal is split because 'b' is a hex digit: "\x01b" would be one character,
             // not a separator followed by a letter.
             p.AddStrField(QString("a\x01"
                                   "b"),
                           4);
         },
         R::ForbiddenByte},
        {"NUL in a name", [](TBiz1Packer& p) { p.AddStrField(QString::fromLatin1("a\0b", 3), 4); },
         R::ForbiddenByte},
        {"separator in a value",
         [](TBiz1Packer& p) {
             // Only the pair of calls is tested, so the refusal may come from setting the value or
             // from posting the row.
             p.GetField("ok")->SetValue(BizValue::text("x\x01y"));
             p.AddRecord();
         },
         R::ForbiddenByte},
        {"NUL in a value",
         [](TBiz1Packer& p) {
             // The explicit size of 3 carries the NUL along; a QByteArray built from the pointer
             // alone would end at "x".
             p.GetField("ok")->SetValue(BizValue::text(QByteArray("x\0y", 3)));
             p.EndPack();
         },
         R::ForbiddenByte},
        {"field after a row",
         [](TBiz1Packer& p) {
             // Names stand before the rows in the body, so once a row is posted there is no place
             // left for another field.
             p.AddRecord();
             p.AddIntField("late");
         },
         R::WrongCallOrder},
    };
    for (const Case& c : cases) {
        TBiz1Packer p;
        p.BeginPack();
        p.AddStrField("ok", 4);
        // Snapshot of the header with the one field "ok", taken before the case acts on the
        // packer.
        const QByteArray before = packed(p);
        try {
            c.act(p);
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test at the first one.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const BizPackRefused& e) {
            EXPECT_EQ(e.reason(), c.reason) << c.name;
        }
        // The call-order case is left out of this comparison: its AddRecord is valid and adds a
        // row before AddIntField is refused.
        if (c.reason == R::ForbiddenByte)
            EXPECT_EQ(packed(p), before) << c.name;
    }
}

// The field count is written as four digits, so 9999 is the largest that fits. One field more
// would widen the count and move everything behind it.
TEST(Biz1Packer, RefusesTheTenThousandthField) {
    TBiz1Packer p;
    p.BeginPack();
    for (int i = 0; i < 9999; ++i)
        p.AddIntField(QString::number(i));
    const int length = p.GetLength();
    try {
        p.AddIntField("one too many");
        FAIL() << "no exception";
    } catch (const BizPackRefused& e) {
        EXPECT_EQ(e.reason(), BizPackRefused::Reason::TooManyFields);
    }
    EXPECT_EQ(p.GetLength(), length);
    // The packet must remain usable after the refusal: EndPack still posts its row and the header
    // reports 9999 fields and one row.
    p.EndPack();
    EXPECT_EQ(packed(p).left(14), raw("9999\x01"
                                      "00000001\x01"sv));
}

// Before BeginPack there is no packet to add to, and after EndPack the packet is closed. Late
// calls must throw and leave the finished bytes alone, since EndPack would otherwise be able to
// post a further row.
TEST(Biz1Packer, CallsOutsideBeginAndEndAreRefused) {
    TBiz1Packer p;
    EXPECT_THROW(p.AddIntField("a"), BizPackRefused);
    EXPECT_THROW(p.EndPack(), BizPackRefused);
    p.BeginPack();
    p.AddIntField("a");
    p.EndPack();
    const QByteArray done = packed(p);
    EXPECT_THROW(p.AddRecord(), BizPackRefused);
    EXPECT_THROW(p.EndPack(), BizPackRefused);
    EXPECT_EQ(packed(p), done);
}

// BeginPack has to drop the fields and bytes of the round before. If anything survived, the second
// length would exceed 22.
TEST(Biz1Packer, ReuseStartsAfresh) {
    TBiz1Packer p;
    for (int round = 0; round < 2; ++round) {
        p.BeginPack();
        p.AddStrField("a", 10);
        p.AddIntField("b");
        p.GetField("a")->SetValue("x");
        p.GetField("b")->SetValue(7);
        p.EndPack();
        EXPECT_EQ(p.GetLength(), 22);
    }
}

// Both twins are kept, and the second is reachable only by index. An unknown name or an index past
// the end gives a null pointer here, unlike the reader, which answers with a placeholder field.
TEST(Biz1Packer, GetFieldByNameIsExactAndFindsTheFirstOfTwins) {
    TBiz1Packer p;
    p.BeginPack();
    p.AddStrField("fund_account", 18);
    p.AddStrField("fund_account", 18);
    EXPECT_EQ(p.GetField("fund_account")->GetIndex(), 0);
    EXPECT_EQ(p.GetField("FUND_ACCOUNT"), nullptr);
    EXPECT_EQ(p.GetField(2), nullptr);
    EXPECT_EQ(p.GetField(1)->GetIndex(), 1);
}

TEST(BizGrowth, SharedRule) {
    struct Case {
        qsizetype current, requested, expected;
    };
    // The result is the larger of the request and one growth step. The step is 1024 bytes for the
    // smaller sizes (2048 to 3072, 8192 to 9216) and a quarter of the current size at 9216: 9216 +
    // 2304 = 11520. A request beyond the step, such as 20000, is taken as it is.
    const Case cases[] = {
        {0, 512, 1024},      {0, 2048, 2048},      {2048, 2049, 3072}, {8192, 8193, 9216},
        {9216, 9300, 11520}, {9216, 20000, 20000}, {100, 1124, 1124},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BizPackerBase::grownCapacity(c.current, c.requested), c.expected)
            << c.current << " " << c.requested;
    TBiz1Packer p;
    p.BeginPack();
    // BeginPack has already reserved 2048 bytes although the header needs only 14.
    EXPECT_EQ(p.capacity(), 2048);
}

// ---- reader ----

TEST(Biz1Unpacker, ReadsDatasetsAsNumberedTextTables) {
    TBiz1Unpacker u;
    u.Open(kTwoDatasets);
    // The body carries no version of its own; the reader reports 0x10 for this format.
    EXPECT_EQ(u.GetVersion(), 0x10);
    ASSERT_EQ(u.GetDatasetCount(), 2);
    // The body names no datasets either, so each one gets its position as a decimal name.
    EXPECT_EQ(u.GetDatasetName(), "0");
    EXPECT_EQ(u.GetDatasetCode(), 0);
    EXPECT_EQ(u.GetFieldCount(), 2);
    EXPECT_EQ(u.GetRecordCount(), 3);
    EXPECT_EQ(u.RecNo(), 0);
    // Standing on the first row isn't Bof. The flag is set when a move tries to go before that
    // row, or when there are no rows.
    EXPECT_FALSE(u.Bof());
    EXPECT_FALSE(u.Eof());
    TBizField* account = u.GetField("fund_account");
    // Version 1 sends names but no types or widths, so even a column of numbers reads as 'S' with
    // width and scale 0, and conversion happens when AsInt64 or AsDouble is called.
    EXPECT_EQ(account->GetFieldType(), 'S');
    EXPECT_EQ(account->GetWidth(), 0);
    EXPECT_EQ(account->GetScale(), 0);
    EXPECT_EQ(account->GetValue(), BizValue::text("3000000001"));
    EXPECT_EQ(account->AsInt64(), 3000000001);
    EXPECT_DOUBLE_EQ(u.GetField("money")->AsDouble(), 12.5);
    EXPECT_EQ(u.GetField(1)->AsString(), "12.50");

    u.SelectDataset("1");
    EXPECT_EQ(u.GetDatasetName(), "1");
    EXPECT_EQ(u.GetDataset(1)->GetIndex(), 1);
    EXPECT_EQ(u.GetField("x")->AsString(), QString::fromUtf8("程序"));
    // An unknown name leaves the current dataset selected and reports nothing, so a caller has to
    // check that the dataset exists.
    u.SelectDataset("no such");
    EXPECT_EQ(u.GetDatasetName(), "1");
    u.SelectDataset(0);
    EXPECT_EQ(u.GetField(0)->AsString(), "3000000001");
}

TEST(Biz1Unpacker, RoundTripsWhatTheWriterPacks) {
    TBiz1Packer p;
    p.BeginPack();
    p.AddStrField("name", 20);
    p.AddIntField("account");
    p.AddFloatField("price", 3);
    for (int row = 0; row < 3; ++row) {
        p.GetField("name")->SetValue(QString::fromUtf8("卖出%1").arg(row));
        p.GetField("account")->SetValue(std::int64_t{4000000000} + row);
        p.GetField("price")->SetValue(1.5 * row);
        // The last row is left to EndPack. Calling AddRecord for it as well would make the reader
        // find four rows.
        if (row < 2)
            p.AddRecord();
    }
    p.EndPack();
    TBiz1Unpacker u;
    u.Open(p.GetBuffer(), p.GetLength());
    int row = 0;
    for (; !u.Eof(); u.Next(), ++row) {
        EXPECT_EQ(u.GetField("name")->AsString(), QString::fromUtf8("卖出%1").arg(row));
        EXPECT_EQ(u.GetField("account")->AsInt64(), 4000000000 + row);
        EXPECT_EQ(u.GetField("price")->AsString(), QString::number(1.5 * row, 'f', 3));
    }
    EXPECT_EQ(row, 3);
}

TEST(Biz1Unpacker, CursorKeepsTheLastRowAtEofAndClampsMoves) {
    TBiz1Unpacker u;
    u.Open(kTwoDatasets);
    // One field pointer is held through all the moves below: a field reads the row its dataset's
    // cursor is on, so it needn't be fetched again.
    TBizField* money = u.GetField("money");
    u.Last();
    u.Next();
    EXPECT_TRUE(u.Eof());
    EXPECT_FALSE(u.Bof());
    EXPECT_EQ(u.RecNo(), 2);
    EXPECT_EQ(money->AsString(), "abc");

    u.MoveTo(2);
    EXPECT_EQ(u.RecNo(), 2);
    // From row 2 this aims at -3, is clamped to row 0 and sets Bof; the Eof left by Next is
    // cleared.
    u.MoveBy(-5);
    EXPECT_EQ(u.RecNo(), 0);
    EXPECT_TRUE(u.Bof());
    EXPECT_FALSE(u.Eof());
    EXPECT_EQ(money->AsString(), "12.50");

    u.MoveBy(1);
    EXPECT_EQ(u.RecNo(), 1);
    EXPECT_FALSE(u.Bof());
    EXPECT_EQ(money->AsString(), "-1");
    u.MoveBy(0);
    EXPECT_EQ(u.RecNo(), 1);

    // 1 + 2 = 3 equals the record count. The cursor stops on row 2, the last one, and Eof tells
    // that the move went beyond it.
    u.MoveBy(2); // reaches the record count
    EXPECT_EQ(u.RecNo(), 2);
    EXPECT_TRUE(u.Eof());
    EXPECT_EQ(money->AsString(), "abc");

    // The smallest int must clamp like any other target before the first row, without wrapping
    // round.
    u.MoveTo(std::numeric_limits<int>::min());
    EXPECT_EQ(u.RecNo(), 0);
    EXPECT_TRUE(u.Bof());
    u.Prior();
    EXPECT_TRUE(u.Bof());
    EXPECT_EQ(u.RecNo(), 0);
    // Row 0 is now reached by an ordinary step back from row 1, so Bof stays false, unlike after
    // the clamped moves above.
    u.Next();
    u.Prior();
    EXPECT_EQ(u.RecNo(), 0);
    EXPECT_FALSE(u.Bof());
}

// With no row to stand on, both flags are true from the start and moves change nothing. Fields
// still exist by name and read as empty text.
TEST(Biz1Unpacker, DatasetWithoutRowsIsAtBothEnds) {
    TBiz1Unpacker u;
    u.Open(raw("0001\x01"
               "00000000\x01"
               "a\x01"sv));
    ASSERT_EQ(u.GetDatasetCount(), 1);
    EXPECT_TRUE(u.Bof());
    EXPECT_TRUE(u.Eof());
    u.Next();
    u.MoveBy(3);
    EXPECT_EQ(u.RecNo(), 0);
    EXPECT_TRUE(u.FieldExists("a"));
    EXPECT_EQ(u.GetField("a")->AsString(), "");
}

TEST(Biz1Unpacker, NamesAreCaseSensitiveAndTwinsResolveToTheFirst) {
    TBiz1Unpacker u;
    u.Open(raw("0003\x01"
               "00000001\x01"
               "fund_account\x01"
               "b\x01"
               "fund_account\x01"
               "first\x01"
               "mid\x01"
               "second\x01"sv));
    EXPECT_EQ(u.GetField("fund_account")->AsString(), "first");
    // While a dataset is selected, a missing field is a placeholder with index -1 that reads as
    // empty text, so a chained call doesn't hit a null pointer. FieldExists or the index tells it
    // from a real empty cell.
    TBizField* missing = u.GetField("FUND_ACCOUNT");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetIndex(), -1);
    EXPECT_EQ(missing->GetName(), "");
    EXPECT_EQ(missing->GetWidth(), 1);
    EXPECT_EQ(missing->GetValue(), BizValue::text(""));
    EXPECT_FALSE(u.FieldExists("Fund_account"));
    EXPECT_EQ(u.GetField(7)->GetIndex(), -1);
    EXPECT_EQ(u.GetDataset("0"), u.GetDataset(0));
    // Dataset names are compared as text, so "00" isn't taken for the number 0.
    EXPECT_EQ(u.GetDataset("00"), nullptr);
}

TEST(Biz1Unpacker, EmptyBodyAnswersWithTheDefaults) {
    TBiz1Unpacker u;
    for (const QByteArray& body : {QByteArray(), QByteArray("0000\x01")}) {
        if (body.isEmpty())
            u.Open(nullptr, 0);
        else
            u.Open(body.constData(), -5);
        EXPECT_EQ(u.GetDatasetCount(), 0);
        EXPECT_EQ(u.GetDatasetName(), "");
        EXPECT_EQ(u.GetFieldCount(), 0);
        EXPECT_EQ(u.GetRecordCount(), 0);
        EXPECT_EQ(u.GetDatasetCode(), -1);
        // With no dataset at all GetField returns null, not the placeholder that a missing name
        // gives in an open dataset.
        EXPECT_EQ(u.GetField("a"), nullptr);
        EXPECT_EQ(u.GetField(0), nullptr);
        EXPECT_TRUE(u.Bof());
        EXPECT_TRUE(u.Eof());
        EXPECT_EQ(u.RecNo(), 0);
        EXPECT_FALSE(u.FieldExists("a"));
        u.Next();
        u.MoveBy(4);
        u.Last();
        EXPECT_EQ(u.GetDataset(0), nullptr);
    }
}

// Datasets are read in order and each is kept only once complete. Every bad body is tried alone
// and behind a good dataset: Open throws both times, but in the second the good one stays
// readable.
TEST(Biz1Unpacker, MalformedBodiesFailToOpenAndKeepTheDatasetsBefore) {
    const QByteArray good = raw("0001\x01"
                                "00000001\x01"
                                "a\x01"
                                "v\x01"sv);
    struct Case {
        const char* what;
        QByteArray body;
    };
    // Counts are checked against the bytes that follow, since each name and value takes at least
    // its separator. 99999999 rows can't fit in the few bytes present, and the product of two
    // counts of 2147483647 must not wrap into a size that looks acceptable.
    const Case cases[] = {
        {"record count not a number", raw("0001\x01"
                                          "abc\x01"
                                          "a\x01"
                                          "v\x01"sv)},
        {"last value without separator", raw("0001\x01"
                                             "00000001\x01"
                                             "a\x01"
                                             "v"sv)},
        {"name without separator", raw("0001\x01"
                                       "00000000\x01"
                                       "a"sv)},
        {"field count without separator", raw("0001"sv)},
        {"record count without separator", raw("0001\x01"
                                               "1"sv)},
        {"empty count", raw("\x01"
                            "1\x01"sv)},
        {"negative field count", raw("-001\x01"
                                     "00000001\x01"sv)},
        {"negative record count", raw("0001\x01"
                                      "-0000001\x01"
                                      "a\x01"sv)},
        {"count beyond 32 bits", raw("0001\x01"
                                     "99999999999\x01"
                                     "a\x01"sv)},
        {"more rows than bytes", raw("0001\x01"
                                     "99999999\x01"
                                     "a\x01"
                                     "v\x01"sv)},
        {"more fields than bytes", raw("9999\x01"
                                       "00000000\x01"
                                       "a\x01"sv)},
        {"product of counts overflows", raw("2147483647\x01"
                                            "2147483647\x01"sv)},
    };
    for (const Case& c : cases) {
        for (bool after : {false, true}) {
            TBiz1Unpacker u;
            const QByteArray body = after ? good + c.body : c.body;
            EXPECT_THROW(u.Open(body), BizOpenFail) << c.what;
            EXPECT_EQ(u.GetDatasetCount(), after ? 1 : 0) << c.what;
            if (after) {
                EXPECT_EQ(u.GetDatasetName(), "0");
                EXPECT_EQ(u.GetField("a")->AsString(), "v") << c.what;
            } else {
                EXPECT_EQ(u.GetField("a"), nullptr);
            }
        }
    }
    try {
        TBiz1Unpacker u;
        u.Open(raw("x"sv));
    } catch (const BizPacketError& e) {
        EXPECT_STREQ(e.what(), "Open fail");
    }
}

// Regression: a negative count beyond 32 bits was narrowed before it was checked, so
// -4294967296 read as 0 and -4294967295 as 1, and a malformed body opened as a valid one.
TEST(Biz1Unpacker, NegativeCountBeyond32BitsFailsToOpen) {
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"record count -2^32", QByteArray::fromHex("30303030012d3432393439363732393601")},
        {"field count -2^32 + 1 in a second dataset",
         QByteArray::fromHex("30303030013030303030303030012d3432393439363732393501303030303030303101610178"
                             "01")},
        {"field count -2^32", raw("-4294967296\x01"
                                  "00000001\x01"sv)},
        {"record count -2^63", raw("0001\x01"
                                   "-9223372036854775808\x01"
                                   "a\x01"
                                   "v\x01"sv)},
    };
    for (const auto& c : cases) {
        TBiz1Unpacker u;
        EXPECT_THROW(u.Open(c.body), BizOpenFail) << c.what;
        // One case fails in its second dataset, so a first one may already have been kept; hence
        // an upper limit and not an exact count.
        EXPECT_LE(u.GetDatasetCount(), 1) << c.what;
        EXPECT_EQ(u.GetFieldCount(), 0) << c.what;
    }
}

TEST(Biz1Unpacker, ReadsACellUpToItsFirstNul) {
    TBiz1Unpacker u;
    u.Open(raw("0001\x01"
               "00000001\x01"
               "a\x01"
               "x\0y\x01"sv));
    // The packer refuses a NUL, but a body from elsewhere may hold one. The text ends at it while
    // the cell still runs to its separator.
    EXPECT_EQ(u.GetField("a")->AsString(), "x");
}

// Every cut of a valid body, with a separator right behind the cut that an overread
// would take for the item's end: only cuts at a dataset boundary open.
TEST(Biz1Unpacker, EveryTruncationFailsWithoutReadingPastTheEnd) {
    const QByteArray body = kTwoDatasets;
    // The search finds the second dataset's header, because the first begins with "0002". A cut
    // exactly here leaves one complete dataset.
    const qsizetype firstEnd = body.indexOf("0001\x01"
                                            "00000001\x01");
    for (qsizetype n = 0; n <= body.size(); ++n) {
        std::vector<char> buffer(body.begin(), body.begin() + n);
        // This byte lies outside the length passed to Open. Taking it for the end of a cut item
        // would let a truncated body open, and the test would fail.
        buffer.push_back('\x01');
        TBiz1Unpacker u;
        // A cut at 0 is an empty body, which opens with no datasets.
        const bool boundary = n == 0 || n == firstEnd || n == body.size();
        if (boundary) {
            EXPECT_NO_THROW(u.Open(buffer.data(), static_cast<int>(n))) << n;
        } else {
            EXPECT_THROW(u.Open(buffer.data(), static_cast<int>(n)), BizOpenFail) << n;
        }
        // The byte behind the body must also stay unchanged, so a write just past the given length
        // would show up.
        EXPECT_EQ(buffer.back(), '\x01');
    }
}

TEST(Biz1Unpacker, ReuseReadsTheNewBodyOnly) {
    TBiz1Unpacker u;
    u.Open(kTwoDatasets);
    // Held on purpose across the next Open, to check what an old field answers once its body has
    // been replaced.
    TBizField* held = u.GetField("money");
    u.Open(raw("0001\x01"
               "00000001\x01"
               "z\x01"
               "9\x01"sv));
    EXPECT_EQ(u.GetDatasetCount(), 1);
    EXPECT_EQ(u.GetFieldCount(), 1);
    EXPECT_FALSE(u.FieldExists("money"));
    EXPECT_EQ(u.GetField("z")->AsInt64(), 9);
    EXPECT_EQ(u.GetDataset(1), nullptr);
    // A field kept from the previous body no longer points into the replaced copy.
    EXPECT_EQ(held->AsString(), "");
}

} // namespace
