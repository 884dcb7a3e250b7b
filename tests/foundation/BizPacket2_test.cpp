// Version-2 binary packets: bytes pinned by hand (big-endian words written out), raw
// cells, name cuts, the dataset limit, the pick by first byte, and the reader's answer to
// malformed bodies (no dataset, never an exception).
#include "foundation/BizPacket2Impl.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the literals merely group the
// bytes. A zero byte has to be spelled 00, since the argument is a plain C string and would end at
// a real NUL.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
// Packets contain zero bytes, so the length is passed explicitly. The result is a copy, which lets
// a test compare the packet before and after a call that may rewrite the packer's buffer.
QByteArray packed(const TBizPacker& p) {
    return QByteArray(p.GetBuffer(), p.GetLength());
}

// The contract-code request: one dataset, one 'S' field of width 64, one row.
const QByteArray kContractRequest = hex("21 01 03 00"
                                        "00000001 00000001 0000001b 00000000") +
                                    "contract_code" + hex("00") + "S" + hex("00000040 00") + "IF2506" +
                                    hex("00");

// The 47 bytes add up as 3 of header, 1 for the empty dataset name's NUL, 16 for the four words,
// and 0x1b = 27 of data. The data is a 20-byte descriptor (13 name bytes, NUL, type, 4-byte width,
// scale) and 7 bytes for "IF2506" with its NUL.
TEST(Biz2Packer, OneFieldRequestIs47Bytes) {
    TBiz2Packer p;
    p.BeginPack();
    EXPECT_EQ(p.capacity(), 1024);
    p.AddStrField("contract_code", 64);
    p.GetField("contract_code")->SetValue("IF2506");
    p.EndPack();
    EXPECT_EQ(p.GetLength(), 47);
    EXPECT_EQ(packed(p), kContractRequest);
}

// AddRecord posts the row being filled and starts another, which EndPack posts even when nothing
// was set in it. Here the row count becomes 2 and the data length 0x1c = 28, one NUL more than the
// 27 of a single row. A loop must therefore call AddRecord between rows and not after the last
// one.
TEST(Biz2Packer, AddRecordThenEndPackPostsAnEmptySecondRow) {
    TBiz2Packer p;
    p.BeginPack();
    p.AddStrField("contract_code", 64);
    p.GetField("contract_code")->SetValue("IF2506");
    p.AddRecord();
    p.EndPack();
    EXPECT_EQ(packed(p), hex("21 01 03 00"
                             "00000001 00000002 0000001c 00000000") +
                             "contract_code" + hex("00") + "S" + hex("00000040 00") + "IF2506" + hex("00") +
                             hex("00"));
}

// The first data length, 0x2f = 47, is three 8-byte descriptors, 11 bytes for "3000000000", 4 for
// "2.2" and 8 for the raw cell (length word, 3 bytes, NUL). The second is 0x0d = 13: one
// descriptor, a zero length word and a NUL.
TEST(Biz2Packer, TypedFieldsRawCellsAndNamedDatasets) {
    TBiz2Packer p;
    p.BeginPack();
    p.SetDatasetCode(9);
    p.AddIntField("n");
    p.AddFloatField("f", 1);
    p.AddRawField("r", 8);
    // Three thousand million does not fit a signed 32-bit integer, so the value has to stay 64
    // bits wide on both the writing and the reading side.
    p.GetField("n")->SetValue(std::int64_t{3000000000});
    // 2.25 is exactly representable and lies halfway between two one-decimal texts. The expected
    // bytes pin the even digit, 2.2.
    p.GetField("f")->SetValue("2.25");
    p.GetField("r")->SetValue(BizValue::bytes(hex("0a 00 ff")));
    // Opening a dataset also posts the pending row of the one before it: the first dataset ends up
    // with one row although AddRecord is not called. The code -2 goes out as the word fffffffe.
    p.NewDataset("second", -2);
    p.AddRawField("r", 8);
    p.EndPack();
    const QByteArray expected = hex("21 02 03 00"
                                    "00000003 00000001 0000002f 00000009") +
                                "n" + hex("00") + "I" + hex("00000014 00") +                               //
                                "f" + hex("00") + "F" + hex("00000018 01") +                               //
                                "r" + hex("00") + "R" + hex("00000008 00") +                               //
                                "3000000000" + hex("00") + "2.2" + hex("00") + hex("00000003 0a00ff 00") + //
                                "second" + hex("00") + hex("00000001 00000001 0000000d fffffffe") +        //
                                "r" + hex("00") + "R" + hex("00000008 00") + hex("00000000 00");
    EXPECT_EQ(packed(p), expected);

    TBiz2Unpacker u;
    u.Open(expected);
    ASSERT_EQ(u.GetDatasetCount(), 2);
    EXPECT_EQ(u.GetVersion(), 0x21);
    EXPECT_EQ(u.GetDatasetName(), "");
    EXPECT_EQ(u.GetDatasetCode(), 9);
    EXPECT_EQ(u.GetField("n")->GetValue(), BizValue(std::int64_t{3000000000}));
    // The rounding took place on writing, so the reader gives 2.2 and the original 2.25 cannot be
    // recovered from the packet.
    EXPECT_EQ(u.GetField("f")->GetValue(), BizValue(2.2));
    EXPECT_EQ(u.GetField("f")->GetScale(), 1);
    EXPECT_EQ(u.GetField("r")->GetValue(), BizValue::bytes(hex("0a 00 ff")));
    EXPECT_EQ(u.GetField("r")->GetWidth(), 8);
    // SelectDataset changes which dataset the reader's own getters answer for. GetDataset(1) below
    // picks by index and does not depend on that selection.
    u.SelectDataset("second");
    EXPECT_EQ(u.GetDatasetCode(), -2);
    EXPECT_EQ(u.GetDataset(1)->GetName(), "second");
    // A raw cell of length 0 comes back as null, so a raw field that was not set and one given no
    // bytes look alike to the reader.
    EXPECT_TRUE(u.GetField("r")->GetValue().isNull());
    EXPECT_EQ(static_cast<TBiz2DatasetImpl*>(u.GetDataset(1))->GetDataLength(), 13);
}

// The cut is counted in encoded bytes: 32 for a dataset name and 64 for a field name. The packer
// still finds a field by its whole name, while the reader works with what was sent, so its lookups
// use the shortened names.
TEST(Biz2Packer, NamesAreCutOnTheWireButFoundWhole) {
    const QString longDataset(40, 'd');
    const QString longField(70, 'f');
    TBiz2Packer p;
    p.BeginPack();
    p.NewDataset(longDataset, 0);
    p.AddIntField(longField);
    ASSERT_NE(p.GetField(longField), nullptr);
    p.GetField(longField)->SetValue(1);
    // A double-byte character is never split by the cut.
    p.NewDataset(QString(31, 'c') + QString::fromUtf8("程"), 0);
    p.EndPack();

    TBiz2Unpacker u;
    u.Open(p.GetBuffer(), p.GetLength());
    // BeginPack has already opened an unnamed dataset, so two NewDataset calls make three and the
    // named ones start at index 1.
    ASSERT_EQ(u.GetDatasetCount(), 3);
    EXPECT_EQ(u.GetDataset(1)->GetName(), QString(32, 'd'));
    EXPECT_EQ(u.GetDataset(1)->GetField(0)->GetName(), QString(64, 'f'));
    EXPECT_EQ(u.GetDataset(QString(32, 'd'))->GetField(QString(64, 'f'))->AsInt64(), 1);
    // The 31 letters and one two-byte character take 33 bytes. A cut at 32 would keep half a
    // character, so the whole character goes and 31 letters remain.
    EXPECT_EQ(u.GetDataset(2)->GetName(), QString(31, 'c'));
}

// BeginPack's own dataset counts towards the limit, so 31 further ones fill the packet. The
// refused call must leave the bytes as they were, and the packer must remain usable for EndPack.
TEST(Biz2Packer, ThirtyThirdDatasetIsRefusedAndThePacketKeeps32) {
    TBiz2Packer p;
    p.BeginPack();
    for (int i = 1; i < 32; ++i)
        p.NewDataset(QString::number(i), i);
    const QByteArray before = packed(p);
    try {
        p.NewDataset("33", 33);
        FAIL() << "no exception";
    } catch (const BizPackRefused& e) {
        EXPECT_EQ(e.reason(), BizPackRefused::Reason::TooManyDatasets);
    }
    EXPECT_EQ(packed(p), before);
    p.EndPack();
    TBiz2Unpacker u;
    u.Open(p.GetBuffer(), p.GetLength());
    EXPECT_EQ(u.GetDatasetCount(), 32);
    // Dataset i was opened with code i, so code 31 at index 31 shows that the last accepted
    // dataset is in its place after the refusal.
    EXPECT_EQ(u.GetDataset(31)->GetDatasetCode(), 31);
}

// Each case gets a fresh packer with a raw field and a text field of width 4. The lambda covers
// both setting the value and posting the row, so the table does not pin which of the two calls
// refuses.
TEST(Biz2Packer, Refusals) {
    using R = BizPackRefused::Reason;
    struct Case {
        const char* what;
        void (*act)(TBiz2Packer&);
        R reason;
    };
    const Case cases[] = {
        {"raw value longer than its width",
         [](TBiz2Packer& p) {
             p.GetField("r")->SetValue(BizValue::bytes(QByteArray(5, 'x')));
             p.AddRecord();
         },
         R::RawTooLong},
        {"raw value too long at EndPack",
         [](TBiz2Packer& p) {
             p.GetField("r")->SetValue(BizValue::bytes(QByteArray(5, 'x')));
             p.EndPack();
         },
         R::RawTooLong},
        {"NUL in a text value",
         [](TBiz2Packer& p) {
             // The explicit length 3 matters: built from the literal alone, the byte array would
             // end at the NUL and the forbidden byte would not reach the packer.
             p.GetField("s")->SetValue(BizValue::text(QByteArray("a\0b", 3)));
             p.AddRecord();
         },
         R::ForbiddenByte},
        {"NUL in a field name", [](TBiz2Packer& p) { p.AddIntField(QString::fromLatin1("a\0b", 3)); },
         R::ForbiddenByte},
        {"NUL in a dataset name", [](TBiz2Packer& p) { p.NewDataset(QString::fromLatin1("a\0b", 3), 0); },
         R::ForbiddenByte},
        {"raw field of negative width", [](TBiz2Packer& p) { p.AddRawField("neg", -1); }, R::RawTooLong},
        {"unknown type", [](TBiz2Packer& p) { p.AddField("c", 'C', 1, 0); }, R::UnsupportedType},
        {"field after a row",
         [](TBiz2Packer& p) {
             // This row is posted lawfully and changes the packet before the refused call, which
             // is why the comparison of bytes below leaves out WrongCallOrder.
             p.AddRecord();
             p.AddIntField("late");
         },
         R::WrongCallOrder},
    };
    for (const Case& c : cases) {
        TBiz2Packer p;
        p.BeginPack();
        p.AddRawField("r", 4);
        p.AddStrField("s", 4);
        const QByteArray before = packed(p);
        try {
            c.act(p);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const BizPackRefused& e) {
            EXPECT_EQ(e.reason(), c.reason) << c.what;
        }
        if (c.reason != R::WrongCallOrder)
            EXPECT_EQ(packed(p), before) << c.what;
    }
}

// Text in a raw field is dropped without a refusal, unlike raw bytes that exceed the width. The
// five bytes compared are the zero length word and the cell's closing NUL.
TEST(Biz2Packer, TextGivenToARawFieldIsSentEmpty) {
    TBiz2Packer p;
    p.BeginPack();
    p.AddRawField("r", 8);
    p.GetField("r")->SetValue("text");
    p.EndPack();
    EXPECT_EQ(packed(p).right(5), hex("00000000 00"));
}

// ---- reader ----

TEST(Biz2Unpacker, FirstByteAndHeaderLength) {
    QByteArray accepted = kContractRequest;
    accepted[0] = '\x2f';
    // Header length 5: two bytes of padding before the first dataset.
    const QByteArray padded = hex("21 01 05 ee ee") + kContractRequest.mid(3);
    struct Case {
        const char* what;
        QByteArray body;
        int datasets;
    };
    // The first-byte cases sit at the edges: 0x20 and 0x30 are turned away while 0x2f is read like
    // 0x21. In the padded body the third byte gives the offset of the first dataset, so 5 steps
    // over the two ee bytes.
    const Case cases[] = {
        {"two bytes", hex("21 01"), 0},
        {"first byte 0x30", QByteArray("0") + kContractRequest.mid(1), 0},
        {"first byte 0x20", hex("20") + kContractRequest.mid(1), 0},
        {"first byte 0x2f", accepted, 1},
        {"header length 5", padded, 1},
    };
    for (const Case& c : cases) {
        TBiz2Unpacker u;
        u.Open(c.body);
        EXPECT_EQ(u.GetDatasetCount(), c.datasets) << c.what;
        // With no dataset GetField returns a null pointer, so the field may be read just in the
        // cases that expect one.
        if (c.datasets)
            EXPECT_EQ(u.GetField("contract_code")->AsString(), "IF2506") << c.what;
    }
}

// The received type letter decides how a cell is read: 'C', 'A' and the unknown 'X' give text, 'I'
// and 'F' give numbers. Text that is not wholly a number gives zero and no leading part of it:
// "1x" reads as 0, not 1.
TEST(Biz2Unpacker, CellsByReceivedType) {
    // The body is written by hand because the packer refuses types such as 'C'. Its data length
    // 0x41 = 65 is six 8-byte descriptors and 17 bytes of cells, the last cell being a lone NUL.
    const QByteArray body = hex("21 01 03 00 00000006 00000001 00000041 00000000") + //
                            "c" + hex("00") + "C" + hex("00000001 00") +             //
                            "a" + hex("00") + "A" + hex("00000004 00") +             //
                            "i" + hex("00") + "I" + hex("00000014 00") +             //
                            "j" + hex("00") + "I" + hex("00000014 00") +             //
                            "f" + hex("00") + "F" + hex("00000018 02") +             //
                            "x" + hex("00") + "X" + hex("00000001 00") +             //
                            "B" + hex("00") + "ab" + hex("00") + "-12" + hex("00") + "1x" + hex("00") +
                            "abc" + hex("00") + hex("00");
    TBiz2Unpacker u;
    u.Open(body);
    ASSERT_EQ(u.GetDatasetCount(), 1);
    EXPECT_EQ(u.GetField("c")->GetValue(), BizValue::text("B"));
    EXPECT_EQ(u.GetField("a")->GetValue(), BizValue::text("ab"));
    EXPECT_EQ(u.GetField("i")->GetValue(), BizValue(-12));
    EXPECT_EQ(u.GetField("j")->GetValue(), BizValue(0));
    EXPECT_EQ(u.GetField("f")->GetValue(), BizValue(0.0));
    EXPECT_EQ(u.GetField("x")->GetValue(), BizValue::text(""));
    EXPECT_EQ(u.GetField("i")->AsString(), "-12");
}

// Callers that read many rows resolve a name once and keep the field.
TEST(BizUnpacker, AFieldResolvedOnceFollowsTheCursor) {
    for (int version : {1, 2}) {
        std::unique_ptr<TBizPacker> p = CreatePacker(version);
        p->BeginPack();
        p->AddStrField("code", 8);
        p->AddIntField("n");
        // Both field pointers are taken once, before any row is posted, and must go on addressing
        // the current row after every AddRecord.
        TBizField* code = p->GetField("code");
        TBizField* n = p->GetField("n");
        for (int r = 0; r < 3; ++r) {
            code->SetValue(QString::fromUtf8("程%1").arg(r));
            n->SetValue(r * 10);
            // The third row is left to EndPack; an AddRecord after it would add an empty fourth
            // row.
            if (r < 2)
                p->AddRecord();
        }
        p->EndPack();
        const QByteArray body(p->GetBuffer(), p->GetLength());
        std::unique_ptr<TBizUnpacker> u = CreateUnpackerFor(body);
        u->Open(body);
        TBizField* codeIn = u->GetField("code");
        TBizField* nIn = u->GetField("n");
        QStringList texts;
        for (u->First(); !u->Eof(); u->Next()) {
            texts << codeIn->AsString();
            // RecNo counts from 0, so it matches the r the row was written with, and row 2 must
            // hold 20.
            EXPECT_EQ(nIn->AsInt64(), u->RecNo() * 10) << version;
        }
        EXPECT_EQ(texts, QStringList({QString::fromUtf8("程0"), QString::fromUtf8("程1"), QString::fromUtf8("程2")}))
            << version;
        // The loop left the cursor past the last row. Moving back to row 1 must bring the same
        // field pointer back to that row's cell.
        u->MoveTo(1);
        EXPECT_EQ(codeIn->AsString(), QString::fromUtf8("程1")) << version;
    }
}

// Regression: a body of a few bytes declaring up to 2^31 - 1 rows of no field once kept
// the reader busy for seconds and then gave every caller's row loop as many turns. The
// count stays as sent, for callers that refuse such bodies, but there is no row to walk.
TEST(BizUnpacker, DatasetWithoutFieldsHasNoRowsToWalk) {
    // The version-1 bodies split their literal after \x01, because a hex escape takes in any hex
    // digits that follow and would swallow the 9 or 2 of the next count.
    const struct {
        const char* what;
        QByteArray body;
        int declared;
    } cases[] = {
        {"version 2, 2^31 - 1 rows", hex("21 01 03 00 00000000 7fffffff 00000000 00000000"), 2147483647},
        {"version 2, one row", hex("21 01 03 00 00000000 00000001 00000000 00000000"), 1},
        {"version 1, padded counts", QByteArray("0000\x01"
                                                "99999999\x01"),
         99999999},
        {"version 1, bare counts", QByteArray("0\x01"
                                              "2147483647\x01"),
         2147483647},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TBizUnpacker> u = CreateUnpackerFor(c.body);
        ASSERT_NO_THROW(u->Open(c.body)) << c.what;
        ASSERT_EQ(u->GetDatasetCount(), 1) << c.what;
        EXPECT_EQ(u->GetRecordCount(), c.declared) << c.what;
        int turns = 0;
        // The bound of 5 keeps a failing run short; without it a reader that did walk the declared
        // rows would take up to 2147483647 turns here.
        for (u->First(); !u->Eof() && turns < 5; u->Next())
            ++turns;
        EXPECT_EQ(turns, 0) << c.what;
        EXPECT_TRUE(u->Bof()) << c.what;
        // Run after every cursor move: with no row to stand on, the reader is at the beginning and
        // at the end at once and its row number stays 0, whichever way the move went.
        const auto stays = [&](const char* move) {
            EXPECT_TRUE(u->Bof() && u->Eof()) << c.what << " " << move;
            EXPECT_EQ(u->RecNo(), 0) << c.what << " " << move;
        };
        u->Last();
        stays("Last");
        u->MoveTo(5);
        stays("MoveTo");
        u->MoveBy(-1);
        stays("MoveBy");
        u->Prior();
        stays("Prior");
        // An index out of range in an open dataset gives a field object whose own index is -1, not
        // a null pointer, so the call through it is allowed.
        EXPECT_EQ(u->GetField(0)->GetIndex(), -1) << c.what;
    }
}

// Opening a null pointer after a good packet must also drop what that packet left behind. Lookups
// then give null, counts give 0 and the code gives -1, while SelectDataset and Next do nothing.
TEST(Biz2Unpacker, EmptyReaderAnswersWithTheDefaults) {
    TBiz2Unpacker u;
    EXPECT_EQ(u.GetDatasetCode(), -1);
    u.Open(kContractRequest);
    u.Open(nullptr, 10);
    EXPECT_EQ(u.GetDatasetCount(), 0);
    EXPECT_EQ(u.GetDatasetName(), "");
    EXPECT_EQ(u.GetFieldCount(), 0);
    EXPECT_EQ(u.GetRecordCount(), 0);
    EXPECT_EQ(u.GetDatasetCode(), -1);
    EXPECT_EQ(u.GetField("contract_code"), nullptr);
    EXPECT_TRUE(u.Bof());
    EXPECT_TRUE(u.Eof());
    EXPECT_EQ(u.RecNo(), 0);
    EXPECT_FALSE(u.FieldExists("contract_code"));
    EXPECT_EQ(u.GetDataset(""), nullptr);
    u.SelectDataset(0);
    u.Next();
    EXPECT_EQ(u.GetDatasetCount(), 0);
}

TEST(Biz2Unpacker, MalformedBodiesLeaveNoDataset) {
    // Both descriptors take 8 bytes, which is the base of the data lengths below: 9 is a
    // descriptor and one cell byte, 0x0d = 13 a raw descriptor with a length word and one byte
    // more.
    const QByteArray desc = QByteArray("s") + hex("00") + "S" + hex("00000004 00");
    const QByteArray rawDesc = QByteArray("r") + hex("00") + "R" + hex("00000008 00");
    struct Case {
        const char* what;
        QByteArray body;
    };
    // Most bodies differ from a readable one in a single respect. With data length 0x0b = 11, for
    // instance, the descriptor and "v" with its NUL use 10 bytes, and the byte left over is enough
    // to reject the packet.
    const Case cases[] = {
        {"header length past the packet", hex("21 01 ff 00")},
        {"name without NUL", hex("21 01 03 61 62")},
        {"header does not fit", hex("21 01 03 00 00000001 00000001 0000")},
        {"negative field count", hex("21 01 03 00 ffffffff 00000001 00000000 00000000")},
        {"negative record count", hex("21 01 03 00 00000001 ffffffff 00000009") + desc + hex("00")},
        {"negative data length", hex("21 01 03 00 00000000 00000000 fffffff0 00000000")},
        {"data length past the end", hex("21 01 03 00 00000001 00000001 00000010") + desc + hex("00")},
        {"dataset beyond the declared count",
         hex("21 01 03 00 00000000 00000000 00000000 00000000 00 00000000 00000000 00000000 00000000")},
        {"declared count 0", hex("21 00 03 00 00000000 00000000 00000000 00000000")},
        {"descriptor does not fit",
         hex("21 01 03 00 00000001 00000000 00000004 00000000") + "s" + hex("00") + "S" + hex("00")},
        {"field name without NUL", hex("21 01 03 00 00000001 00000000 00000002 00000000") + "ss"},
        {"text cell without NUL", hex("21 01 03 00 00000001 00000001 00000009 00000000") + desc + "v"},
        {"raw cell longer than its width", hex("21 01 03 00 00000001 00000001 00000016 00000000") + rawDesc +
                                               hex("00000009") + QByteArray(9, 'x') + hex("00")},
        {"raw cell with negative length",
         hex("21 01 03 00 00000001 00000001 0000000d 00000000") + rawDesc + hex("ffffffff 00")},
        {"raw cell past the dataset",
         hex("21 01 03 00 00000001 00000001 0000000d 00000000") + rawDesc + hex("00000008 00")},
        {"raw length cut", hex("21 01 03 00 00000001 00000001 0000000a 00000000") + rawDesc + hex("0000")},
        {"char cell cut", hex("21 01 03 00 00000001 00000001 00000009 00000000") + "c" + hex("00") + "C" +
                              hex("00000001 00") + "B"},
        {"cells end before the data length",
         hex("21 01 03 00 00000001 00000001 0000000b 00000000") + desc + "v" + hex("00 00")},
        {"more cells than bytes",
         hex("21 01 03 00 00000001 7fffffff 00000009 00000000") + desc + "v" + hex("00")},
        {"more fields than bytes",
         hex("21 01 03 00 7fffffff 00000001 00000009 00000000") + desc + "v" + hex("00")},
        {"good dataset then a bad one", kContractRequest.left(1) + hex("02") + kContractRequest.mid(2) +
                                            hex("00 00000001 00000001 00000009 00000000") + desc + "v"},
    };
    for (const Case& c : cases) {
        TBiz2Unpacker u;
        // A good packet is opened first, so a reader that kept its old dataset on failure would be
        // noticed.
        u.Open(kContractRequest);
        ASSERT_EQ(u.GetDatasetCount(), 1);
        u.Open(c.body);
        // The whole packet is rejected, not just the faulty part: in the last case the first
        // dataset is sound and still must not be offered.
        EXPECT_EQ(u.GetDatasetCount(), 0) << c.what;
        EXPECT_EQ(u.GetField("s"), nullptr) << c.what;
        EXPECT_EQ(u.GetDatasetCode(), -1) << c.what;
    }
}

// Every cut of a valid body, with a NUL right behind the cut that an overread would take
// for a terminator: none opens but the cut right after the first dataset, which reads as a
// packet of that one dataset.
TEST(Biz2Unpacker, EveryTruncationLeavesNoDataset) {
    TBiz2Packer p;
    p.BeginPack();
    p.AddStrField("s", 8);
    p.AddRawField("r", 8);
    p.GetField("s")->SetValue("value");
    p.GetField("r")->SetValue(BizValue::bytes("\x01\x02"));
    p.NewDataset("next", 1);
    p.AddIntField("i");
    p.EndPack();
    const QByteArray body = packed(p);
    // The second dataset begins with its name, so this offset is also the end of the first one. A
    // cut here still declares two datasets and opens with one, so the declared count works as an
    // upper limit.
    const qsizetype boundary = body.indexOf("next");
    for (qsizetype n = 0; n < body.size(); ++n) {
        std::vector<char> buffer(body.begin(), body.begin() + n);
        buffer.push_back('\0');
        TBiz2Unpacker u;
        u.Open(buffer.data(), static_cast<int>(n));
        EXPECT_EQ(u.GetDatasetCount(), n == boundary ? 1 : 0) << n;
    }
    TBiz2Unpacker u;
    u.Open(body);
    EXPECT_EQ(u.GetDatasetCount(), 2);
}

// The version reported is that of the chosen reader, not the byte received: 0x2f gives 0x21. One
// byte is enough to choose, and an empty body or any other first byte in the table goes to the
// version-1 reader.
TEST(BizPacket, ReaderIsPickedByTheFirstByte) {
    struct Case {
        QByteArray body;
        int version;
    };
    const Case cases[] = {
        {QByteArray(), 0x10}, {hex("20"), 0x10}, {hex("21"), 0x21},
        {hex("2f 00"), 0x21}, {hex("30"), 0x10}, {QByteArray("0001"), 0x10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateUnpackerFor(c.body)->GetVersion(), c.version) << c.body.toHex().toStdString();
        EXPECT_EQ(IsBiz2Body(c.body), c.version == 0x21);
    }
    auto u = CreateUnpackerFor(kContractRequest);
    u->Open(kContractRequest);
    EXPECT_EQ(u->GetField("contract_code")->AsString(), "IF2506");
}

// Values of every size across the growth steps: nothing is lost and the bytes stay exact.
TEST(BizPacket, ValueSizeSweepAcrossBufferGrowth) {
    // Packers and readers are kept for the whole sweep, so BeginPack and Open must start clean
    // over buffers that earlier, differently sized packets have used.
    TBiz1Packer p1;
    TBiz2Packer p2;
    TBiz1Unpacker u1;
    TBiz2Unpacker u2;
    // Single steps up to 3000 meet a growth boundary at every offset: the version-2 packet is 1024
    // bytes long at size 497 and 1026 at 498. Larger sizes go in steps of 97 to keep the run
    // short.
    for (int size = 0; size < 12000; size += size < 3000 ? 1 : 97) {
        const QByteArray value(size, 'v');
        for (TBizPacker* p : {static_cast<TBizPacker*>(&p1), static_cast<TBizPacker*>(&p2)}) {
            p->BeginPack();
            p->AddStrField("s", size);
            p->GetField("s")->SetValue(BizValue::text(value));
            p->AddRecord();
            p->GetField("s")->SetValue(BizValue::text(value));
            p->EndPack();
        }
        ASSERT_EQ(p1.GetLength(), 14 + 2 + 2 * (size + 1)) << size;
        // The 20 is the header, the empty name and the four words; the 8 is the descriptor of "s".
        // Each of the two rows adds the value and its NUL, so size 0 gives 30 bytes.
        ASSERT_EQ(p2.GetLength(), 20 + 8 + 2 * (size + 1)) << size;
        u1.Open(p1.GetBuffer(), p1.GetLength());
        u2.Open(p2.GetBuffer(), p2.GetLength());
        // The last row is the one checked, since reaching it means the first row's cell was
        // delimited correctly.
        u1.Last();
        u2.Last();
        ASSERT_EQ(u1.GetField("s")->GetValue(), BizValue::text(value)) << size;
        ASSERT_EQ(u2.GetField("s")->GetValue(), BizValue::text(value)) << size;
    }
}

} // namespace
