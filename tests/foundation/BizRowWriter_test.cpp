// The typed row writer against the field path: the same rows written both ways must give
// the same packet, byte for byte, in both versions; a refused cell drops its row and
// leaves the packet as it was; the call-order rules of a dataset written by rows.
#include "foundation/BizPacket2Impl.h"
#include "foundation/BizPacketImpl.h"
#include "foundation/BizRowWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

QByteArray packed(const TBizPacker& p) {
    return QByteArray(p.GetBuffer(), p.GetLength());
}

// The base type is returned because the tests need Rows() as well as the field calls. Any version
// other than 2 gives the version-1 packer.
std::unique_ptr<BizPackerBase> makePacker(int version) {
    if (version == 2)
        return std::make_unique<TBiz2Packer>();
    return std::make_unique<TBiz1Packer>();
}

using Typed = std::function<void(BizRowWriter&)>;

// One cell written through the writer and, as the field path takes it, as a value.
struct Cell {
    std::string name;
    char type;
    // For raw cells the width is a hard limit. Text may exceed it: the 300-byte text below goes
    // into a field of width 64 without being refused.
    int width;
    std::uint8_t scale;
    // The helpers capture their argument by value, since the function is called long after the
    // helper that made it has returned.
    Typed typed;
    BizValue value; // unset: the field is never set
};

// Powers of ten up to 10^18 are exact as doubles, so for units below 2^53 the division is the one
// rounding step and gives the double nearest to the decimal price. 351250 with 2 decimals becomes
// 3512.5.
double unitsAsDouble(std::int64_t units, int decimals) {
    double power = 1;
    for (int i = 0; i < decimals; ++i)
        power *= 10;
    return double(units) / power;
}

// The field path gets the same integer as a value, so with an 'F' or 'S' field the writer has to
// reproduce the conversion that field makes.
Cell intCell(char type, std::int64_t v, std::uint8_t scale = 2) {
    return {"Int " + std::to_string(v) + " into " + type, type, 20, scale, [v](BizRowWriter& w) { w.Int(v); },
            BizValue(v)};
}
// The writer receives the digits and the field path a double, and the two texts must agree. The
// scale is separate from the decimals, so a case can ask for fewer or more decimals than the units
// carry.
Cell unitsCell(char type, std::int64_t units, int decimals, std::uint8_t scale) {
    return {"Units " + std::to_string(units) + "/" + std::to_string(decimals) + " into " + type + " of scale " +
                std::to_string(scale),
            type,
            24,
            scale,
            [units, decimals](BizRowWriter& w) { w.Units(units, decimals); },
            BizValue(unitsAsDouble(units, decimals))};
}
// These bytes are already in the packet's encoding and go in as they are on both paths, while
// textCell starts from a QString that still has to be encoded.
Cell bytesCell(char type, const QByteArray& gbk, std::uint8_t scale = 2) {
    return {"TextBytes \"" + gbk.toStdString() + "\" into " + type, type, 64, scale,
            [gbk](BizRowWriter& w) { w.TextBytes(gbk); }, BizValue::text(gbk)};
}
Cell textCell(char type, const QString& text) {
    return {"Text \"" + text.toStdString() + "\" into " + type, type, 64, 0,
            [text](BizRowWriter& w) { w.Text(text); }, BizValue(text)};
}
Cell rawCell(char type, const QByteArray& bytes, int width = 64) {
    return {"Raw " + bytes.toHex().toStdString() + " into " + type, type, width, 0,
            [bytes](BizRowWriter& w) { w.Raw(bytes); }, BizValue::bytes(bytes)};
}
// The default BizValue is unset, and the tests then make no SetValue call at all. That is a
// different case from BizValue::null(), which is set and appears among the value cells.
Cell skipCell(char type) {
    return {std::string("Skip ") + type, type, 20, 3, [](BizRowWriter& w) { w.Skip(); }, BizValue()};
}
Cell valueCell(char type, const BizValue& v) {
    return {"Value " + v.toString().toStdString() + " into " + type, type, 20, 2,
            [v](BizRowWriter& w) { w.Value(v); }, v};
}

std::vector<Cell> cellCases(int version) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The cases lie on both sides of 2^52 because large integers no longer survive the trip
    // through a double. The greatest int64 becomes 9223372036854775808, one more than its own
    // digits say, and in an 'F' field the writer must match the text of that double.
    constexpr std::int64_t kExact = std::int64_t{1} << 52;
    // The rounding cases mix true ties with near ones: 0.125 is exactly halfway at scale 2, while
    // 12.345 is not exactly a double, so its nearest double decides. In integer fields 2.50 and
    // 3.50 test halves beside an even and an odd number. Text lengths stand around 4, 8, 16 and
    // 32.
    std::vector<Cell> cells = {
        intCell('I', 0), intCell('I', -1), intCell('I', 3000000000), intCell('I', kMin), intCell('I', kMax),
        intCell('F', 5), intCell('F', -7, 0), intCell('S', -42), intCell('S', kMin),
        unitsCell('F', 351250, 2, 2), unitsCell('F', -5, 2, 2), unitsCell('F', 0, 2, 2), unitsCell('F', 5, 2, 2),
        unitsCell('F', 100, 2, 2), unitsCell('F', 7, 0, 3), unitsCell('F', -7, 1, 4), unitsCell('F', 1, 18, 18),
        unitsCell('F', 12345, 3, 2), unitsCell('F', 12355, 3, 2), unitsCell('F', 125, 3, 2),
        unitsCell('F', -125, 3, 2), unitsCell('F', kExact - 1, 2, 2), unitsCell('F', -(kExact - 1), 2, 2),
        unitsCell('F', kExact, 2, 2), unitsCell('F', kExact / 10, 1, 2), unitsCell('F', kMax, 0, 4),
        unitsCell('F', kMin, 4, 4), unitsCell('F', 12, 1, 0), unitsCell('F', 5, 2, 20), unitsCell('F', 5, 2, 16),
        unitsCell('I', 250, 2, 0), unitsCell('I', 350, 2, 0), unitsCell('I', -351250, 2, 0),
        unitsCell('S', 351250, 2, 0), unitsCell('S', 1, 18, 0),
        bytesCell('S', ""), bytesCell('S', "a"), bytesCell('S', "abc"), bytesCell('S', "abcd"),
        bytesCell('S', "abcdefg"), bytesCell('S', "abcdefgh"), bytesCell('S', "IF2506 \xc2\xf2\xc8\xeb"),
        bytesCell('S', QByteArray(16, 'x')), bytesCell('S', QByteArray(17, '\xb0')),
        bytesCell('S', QByteArray(32, 'y')), bytesCell('S', QByteArray(33, 'z')),
        bytesCell('S', QByteArray(300, 'w')), bytesCell('I', "42"), bytesCell('I', " 2.5 "), bytesCell('I', "x"),
        bytesCell('F', "2.25", 1), bytesCell('F', "-"),
        textCell('S', QString()), textCell('S', "IF2506"), textCell('S', QString::fromUtf8("买入开仓")),
        textCell('S', QString::fromUtf8("a\xF0\x9F\x98\x80z")), textCell('S', QString(40, QChar(u'中'))),
        textCell('I', "17"), textCell('F', "3.125"),
        skipCell('I'), skipCell('F'), skipCell('S'),
        valueCell('I', BizValue(2.5)), valueCell('F', BizValue(QString("1e3"))), valueCell('S', BizValue(0.1)),
        valueCell('S', BizValue::null()), valueCell('S', BizValue::bytes("ab")), valueCell('I', BizValue(42)),
        valueCell('F', BizValue(-3)), valueCell('S', BizValue(QString::fromUtf8("买"))),
        valueCell('I', BizValue(QString("12"))), valueCell('F', BizValue(QString("x"))),
        valueCell('I', BizValue::bytes("12")),
        rawCell('S', "raw as text"),
    };
    // Raw fields are tried with version 2 alone. There an 'R' field is also given text, integers
    // and units, and the writer must do with them what the field path does.
    if (version == 2) {
        // The byte 0x01 separates cells in version 1 and is refused there, but it is ordinary text
        // in version 2. The literal is split after it because "\x01b" would be read as a single
        // escape.
        for (Cell c : {rawCell('R', QByteArray::fromHex("0a00ff")), rawCell('R', QByteArray()),
                       rawCell('R', QByteArray(308, '\0'), 308), rawCell('R', QByteArray(5, '\x01'), 5),
                       skipCell('R'), bytesCell('R', "text is no raw data"), intCell('R', 9),
                       unitsCell('R', 9, 0, 0), rawCell('S', QByteArray("a\x01" "b")),
                       valueCell('R', BizValue::bytes(QByteArray("\0\1", 2))), valueCell('R', BizValue(7)),
                       valueCell('R', BizValue(QString("t"))), valueCell('R', BizValue(1.5)),
                       bytesCell('S', "a\x01" "b")})
            cells.push_back(std::move(c));
    }
    return cells;
}

// Two rows of the cell (the second one its own value again), through the writer and
// through the fields; then the same cell after the others in one wide row.
TEST(BizRowWriter, EachCellIsWrittenAsTheFieldPathWritesItsValue) {
    for (int version : {1, 2}) {
        const std::vector<Cell> cells = cellCases(version);
        for (const Cell& c : cells) {
            auto typed = makePacker(version);
            auto fields = makePacker(version);
            // The leading integer field puts the tested cell in the middle of the output, and the
            // second row checks that the cell before it ended correctly.
            for (BizPackerBase* p : {typed.get(), fields.get()}) {
                p->BeginPack();
                p->AddField("n", 'I', 20, 0);
                p->AddField("v", c.type, c.width, c.scale);
            }
            BizRowWriter rows = typed->Rows();
            for (int r = 0; r < 2; ++r) {
                rows.Int(r);
                c.typed(rows);
                rows.EndRow();
                fields->GetField(0)->SetValue(r);
                // For a skipped cell the field is left untouched, so that Skip is compared with a
                // field that was not set and not with one set to null.
                if (!c.value.isUnset())
                    fields->GetField(1)->SetValue(c.value);
                // The two paths close rows differently: EndRow ends every written row, whereas
                // EndPack posts the last row of the fields. An AddRecord after row 1 would give
                // the field path a third row.
                if (r == 0)
                    fields->AddRecord();
            }
            typed->EndPack();
            fields->EndPack();
            EXPECT_EQ(packed(*typed), packed(*fields)) << "version " << version << ": " << c.name;
        }

        auto typed = makePacker(version);
        auto fields = makePacker(version);
        for (BizPackerBase* p : {typed.get(), fields.get()}) {
            p->BeginPack();
            // The columns are named by their position, so names are unique, and cell f belongs to
            // field f in both packers.
            for (std::size_t f = 0; f < cells.size(); ++f)
                p->AddField(QString::number(f), cells[f].type, cells[f].width, cells[f].scale);
        }
        BizRowWriter rows = typed->Rows();
        for (std::size_t f = 0; f < cells.size(); ++f) {
            // All cells follow one another in one row here, so a cell that leaves the writing
            // position wrong damages those after it, which a row of two cells might not reveal.
            cells[f].typed(rows);
            if (!cells[f].value.isUnset())
                fields->GetField(int(f))->SetValue(cells[f].value);
        }
        rows.EndRow();
        typed->EndPack();
        fields->EndPack();
        EXPECT_EQ(packed(*typed), packed(*fields)) << "version " << version << ": one wide row";
    }
}

// An answer as the servers send it: several datasets, many rows, codes and names.
TEST(BizRowWriter, ManyRowsInSeveralDatasetsAreTheFieldPathsBytesAndReadBack) {
    for (int version : {1, 2}) {
        auto typed = makePacker(version);
        auto fields = makePacker(version);
        for (BizPackerBase* p : {typed.get(), fields.get()}) {
            p->BeginPack();
            // The code is set before any NewDataset call, so it belongs to the dataset BeginPack
            // opened.
            p->SetDatasetCode(7);
        }
        // One function declares the fields for both packers, so a difference between the packets
        // can come just from the rows.
        const auto declare = [](BizPackerBase& p) {
            p.AddIntField("entrust_no");
            p.AddFloatField("entrust_price", 2);
            p.AddStrField("contract_code", 32);
            p.AddStrField("entrust_status", 32);
        };
        for (int dataset = 0; dataset < 3; ++dataset) {
            if (dataset > 0) {
                typed->NewDataset(QString("set%1").arg(dataset), dataset);
                fields->NewDataset(QString("set%1").arg(dataset), dataset);
            }
            declare(*typed);
            declare(*fields);
            // The handle is asked for after the dataset's fields are declared, since no field can
            // be added once a row has been started.
            BizRowWriter rows = typed->Rows();
            const int count = 200 * (dataset + 1);
            for (int r = 0; r < count; ++r) {
                // The formula makes the read-back value below predictable. In dataset 2, row 599
                // has 351250 + 599 * 25 - 40000 * 2 = 286225, which is 2862.25 with two decimals.
                const std::int64_t price = 351250 + r * 25 - 40000 * dataset;
                // The month is padded to two digits. Row 599 gives 599 % 12 = 11 and so "IF2511";
                // 599 % 3 = 2 picks the first of the two status texts.
                const QString code = QString("IF25%1").arg(r % 12, 2, 10, QChar('0'));
                const QString status = QString::fromUtf8(r % 3 ? "已成" : "部分成交");
                rows.Int(1000 + r).Units(price, 2).Text(code).Text(status).EndRow();
                fields->GetField("entrust_no")->SetValue(1000 + r);
                fields->GetField("entrust_price")->SetValue(double(price) / 100);
                fields->GetField("contract_code")->SetValue(code);
                fields->GetField("entrust_status")->SetValue(status);
                if (r + 1 < count)
                    fields->AddRecord();
            }
        }
        typed->EndPack();
        fields->EndPack();
        const QByteArray body = packed(*typed);
        ASSERT_EQ(body, packed(*fields)) << "version " << version;

        std::unique_ptr<TBizUnpacker> u = CreateUnpackerFor(body);
        u->Open(body);
        ASSERT_EQ(u->GetDatasetCount(), 3);
        // The datasets hold 200, 400 and 600 rows. Reading the last row of the last one depends on
        // all the counts and lengths before it.
        u->SelectDataset(2);
        ASSERT_EQ(u->GetRecordCount(), 600);
        u->MoveTo(599);
        EXPECT_EQ(u->GetField("entrust_no")->AsInt64(), 1599);
        EXPECT_EQ(u->GetField("entrust_price")->AsString(), "2862.25");
        EXPECT_EQ(u->GetField("contract_code")->AsString(), "IF2511");
        EXPECT_EQ(u->GetField("entrust_status")->AsString(), QString::fromUtf8("已成"));
    }
}

// Each refusal drops the whole open row, cells written before the bad one included; the
// packet is then as it was before the row, and the next row goes on as if none had been.
TEST(BizRowWriter, ARefusedCellDropsItsRowAndLeavesThePacketAsItWas) {
    using R = BizPackRefused::Reason;
    struct Case {
        const char* name;
        int version; // 0: both
        Typed act;
        R reason;
    };
    // Version 1 refuses its separator 0x01 besides NUL. The case of a cell too many is for version
    // 1 alone, since in version 2 the fourth cell would be the raw field. Units takes 0 to 18
    // decimals, so -1 and 19 are the first values outside.
    const Case cases[] = {
        {"NUL in text bytes", 0, [](BizRowWriter& w) { w.Int(1).Units(2, 2).TextBytes(QByteArray("x\0y", 3)); },
         R::ForbiddenByte},
        {"NUL in a long text", 0,
         [](BizRowWriter& w) { w.Int(1).Units(2, 2).TextBytes(QByteArray(40, 'a') + QByteArray(1, '\0')); },
         R::ForbiddenByte},
        {"NUL in a QString", 0,
         [](BizRowWriter& w) { w.Int(1).Units(2, 2).Text(QString::fromLatin1("a\0b", 3)); }, R::ForbiddenByte},
        {"NUL in a value", 0, [](BizRowWriter& w) { w.Int(1).Units(2, 2).Value(BizValue::text(QByteArray(1, '\0'))); },
         R::ForbiddenByte},
        {"separator in text bytes", 1, [](BizRowWriter& w) { w.Int(1).Units(2, 2).TextBytes("a\x01"); },
         R::ForbiddenByte},
        {"separator in a QString", 1, [](BizRowWriter& w) { w.Int(1).Units(2, 2).Text(QString("abcdefgh\x01")); },
         R::ForbiddenByte},
        {"separator in raw bytes as text", 1, [](BizRowWriter& w) { w.Int(1).Units(2, 2).Raw("\x01"); },
         R::ForbiddenByte},
        {"raw longer than its width", 2,
         [](BizRowWriter& w) { w.Int(1).Units(2, 2).TextBytes("ok").Raw(QByteArray(9, 'r')); }, R::RawTooLong},
        {"raw value longer than its width", 2,
         [](BizRowWriter& w) { w.Int(1).Units(2, 2).TextBytes("ok").Value(BizValue::bytes(QByteArray(9, 'r'))); },
         R::RawTooLong},
        {"a cell beyond the last field", 1, [](BizRowWriter& w) { w.Int(1).Units(2, 2).TextBytes("ok").Int(4); },
         R::WrongCallOrder},
        {"negative decimals", 0, [](BizRowWriter& w) { w.Int(1).Units(2, -1); }, R::BadUnits},
        {"nineteen decimals", 0, [](BizRowWriter& w) { w.Int(1).Units(2, 19); }, R::BadUnits},
    };
    for (const Case& c : cases) {
        for (int version : {1, 2}) {
            if (c.version != 0 && c.version != version)
                continue;
            auto typed = makePacker(version);
            auto fields = makePacker(version);
            for (BizPackerBase* p : {typed.get(), fields.get()}) {
                p->BeginPack();
                p->AddIntField("n");
                p->AddFloatField("price", 2);
                p->AddStrField("text", 32);
                if (version == 2)
                    p->AddRawField("raw", 8);
            }
            BizRowWriter rows = typed->Rows();
            // A complete row comes first, so the refusal has something earlier to preserve; -1
            // with two decimals is the -0.01 given to the field path below.
            rows.Int(7).Units(-1, 2).TextBytes("before").EndRow();
            const QByteArray before = packed(*typed);
            try {
                // The cells before the bad one have been written by the time of the throw, so the
                // packer must take them back as well.
                c.act(rows);
                ADD_FAILURE() << c.name << ": no exception";
            } catch (const BizPackRefused& e) {
                EXPECT_EQ(e.reason(), c.reason) << c.name;
            }
            EXPECT_EQ(packed(*typed), before) << c.name << ", version " << version;
            // The same handle goes on from the first field, without a call to reset it. In version
            // 2 the raw cell is not written; EndRow fills it in as unset, like the field path's
            // untouched field.
            rows.Int(8).Units(3, 2).TextBytes("after").EndRow();
            typed->EndPack();

            fields->GetField(0)->SetValue(7);
            fields->GetField(1)->SetValue(-0.01);
            fields->GetField(2)->SetValue("before");
            // The reference packet contains the rows 7 and 8 and nothing of the refused one, so
            // the row count in the packet must not have counted it either.
            fields->AddRecord();
            fields->GetField(0)->SetValue(8);
            fields->GetField(1)->SetValue(0.03);
            fields->GetField(2)->SetValue("after");
            fields->EndPack();
            EXPECT_EQ(packed(*typed), packed(*fields)) << c.name << ", version " << version;
        }
    }
}

// Calling Rows() binds the current dataset to rows even before one is written, and AddRecord binds
// it to fields. NewDataset lifts the binding, so one packet may mix both kinds of dataset.
TEST(BizRowWriter, ADatasetIsWrittenByItsFieldsOrByRowsNeverBoth) {
    for (int version : {1, 2}) {
        using R = BizPackRefused::Reason;
        // Runs a call that has to be refused and gives the reason. When nothing is thrown the test
        // has already failed, and the value returned differs from the WrongCallOrder all callers
        // here expect.
        const auto reasonOf = [](const std::function<void()>& act) {
            try {
                act();
            } catch (const BizPackRefused& e) {
                return e.reason();
            }
            ADD_FAILURE() << "no exception";
            return R::UnsupportedType;
        };
        auto p = makePacker(version);
        EXPECT_EQ(reasonOf([&] { p->Rows(); }), R::WrongCallOrder) << "before BeginPack";
        p->BeginPack();
        p->AddIntField("a");
        BizRowWriter rows = p->Rows();
        EXPECT_EQ(reasonOf([&] { p->AddRecord(); }), R::WrongCallOrder) << "AddRecord in a dataset of rows";

        rows.Int(1);
        // The length already includes the open row's cell. A refused AddIntField must leave that
        // cell alone, so that EndRow can still complete the row.
        const int open = p->GetLength();
        EXPECT_EQ(reasonOf([&] { p->AddIntField("late"); }), R::WrongCallOrder) << "field while a row is open";
        EXPECT_EQ(p->GetLength(), open);
        rows.EndRow();
        EXPECT_EQ(reasonOf([&] { p->AddIntField("late"); }), R::WrongCallOrder) << "field after a row";

        // The next dataset may be written by its fields again, and the handle follows it.
        p->NewDataset("fields", 0);
        p->AddIntField("b");
        p->GetField(0)->SetValue(5);
        p->AddRecord();
        EXPECT_EQ(reasonOf([&] { p->Rows(); }), R::WrongCallOrder) << "Rows after AddRecord";
        EXPECT_EQ(reasonOf([&] { rows.Int(1); }), R::WrongCallOrder) << "a row after AddRecord";
        // Opening this dataset posts the second, still empty row of the one before it, which is
        // why that dataset is read back with two rows.
        p->NewDataset("rows", 0);
        p->AddIntField("c");
        // Rows() is not called for this dataset: the handle from the first one starts the row, and
        // the packer accepts it since no AddRecord has been made here.
        rows.Int(9); // left open: the closing ends it, as it posts the fields' last row
        p->EndPack();
        EXPECT_EQ(reasonOf([&] { rows.Int(1); }), R::WrongCallOrder) << "after EndPack";

        const QByteArray body = packed(*p);
        std::unique_ptr<TBizUnpacker> u = CreateUnpackerFor(body);
        u->Open(body);
        ASSERT_EQ(u->GetDatasetCount(), 3) << version;
        EXPECT_EQ(u->GetRecordCount(), 1);
        EXPECT_EQ(u->GetField(0)->AsInt64(), 1);
        u->SelectDataset(1);
        EXPECT_EQ(u->GetRecordCount(), 2); // AddRecord and the closing's row
        // The first row is current right after SelectDataset, so its 5 can be read without a call
        // to First; the second row was posted with nothing set.
        EXPECT_EQ(u->GetField(0)->AsInt64(), 5);
        u->SelectDataset(2);
        EXPECT_EQ(u->GetRecordCount(), 1);
        EXPECT_EQ(u->GetField(0)->AsInt64(), 9);
    }
}

TEST(BizRowWriter, ADatasetOfRowsMayHaveNoRowAndAnEmptyRowIsEveryFieldUnset) {
    for (int version : {1, 2}) {
        auto p = makePacker(version);
        p->BeginPack();
        p->AddIntField("n");
        p->AddFloatField("price", 3);
        p->AddStrField("s", 8);
        // The returned handle is not needed. The call itself makes this a dataset of rows, so
        // NewDataset posts no pending row and the count stays 0.
        p->Rows();
        p->NewDataset("second", 0);
        p->AddIntField("n");
        p->AddFloatField("price", 3);
        p->AddStrField("s", 8);
        // A row is ended without a single cell, so all three fields are filled in as unset.
        p->Rows().EndRow();
        p->EndPack();

        // The reference has the same fields with nothing set, and EndPack posts its pending row.
        // Its last bytes are thus the cells that an empty row of the writer must produce.
        auto fields = makePacker(version);
        fields->BeginPack();
        fields->AddIntField("n");
        fields->AddFloatField("price", 3);
        fields->AddStrField("s", 8);
        fields->EndPack();
        const QByteArray body = packed(*p);
        const QByteArray oneRow = packed(*fields);
        // The second dataset's only row is the field path's row of nothing set.
        EXPECT_TRUE(body.endsWith(oneRow.right(9))) << version;

        std::unique_ptr<TBizUnpacker> u = CreateUnpackerFor(body);
        u->Open(body);
        ASSERT_EQ(u->GetDatasetCount(), 2) << version;
        EXPECT_EQ(u->GetRecordCount(), 0);
        EXPECT_TRUE(u->Eof());
        u->SelectDataset(1);
        ASSERT_EQ(u->GetRecordCount(), 1);
        EXPECT_EQ(u->GetField("n")->AsInt64(), 0);
        EXPECT_EQ(u->GetField("price")->AsDouble(), 0.0);
        EXPECT_EQ(u->GetField("s")->AsString(), "");
    }
}

// Writes rows both ways into fresh packers of the version and compares the packets.
// declare gives the fields; row(r, writer, fields) writes row r through both.
void expectSamePackets(int version, const std::function<void(BizPackerBase&)>& declare, int rows,
                       const std::function<void(int, BizRowWriter&, BizPackerBase&)>& row, const std::string& what) {
    auto typed = makePacker(version);
    auto fields = makePacker(version);
    for (BizPackerBase* p : {typed.get(), fields.get()}) {
        p->BeginPack();
        declare(*p);
    }
    BizRowWriter writer = typed->Rows();
    for (int r = 0; r < rows; ++r) {
        // The callback writes the cells of one row and must not close it: the EndRow and AddRecord
        // below do that, each in the manner of its own path.
        row(r, writer, *fields);
        writer.EndRow();
        // The last row is skipped because EndPack posts it; the writer's rows need no such
        // exception.
        if (r + 1 < rows)
            fields->AddRecord();
    }
    typed->EndPack();
    fields->EndPack();
    EXPECT_EQ(packed(*typed), packed(*fields)) << what << ", version " << version;
}

// Integers and prices of every digit count, both signs, in rows of several cells: the
// printer changes its way at 8 and 16 digits, and a row's cells follow one another
// without a room check of their own.
TEST(BizRowWriter, NumbersOfEveryDigitCountAreTheFieldPathsText) {
    std::vector<std::int64_t> numbers = {0, std::numeric_limits<std::int64_t>::min(),
                                         std::numeric_limits<std::int64_t>::max()};
    std::int64_t power = 1;
    for (int digits = 1; digits <= 19; ++digits) {
        // Around each power of ten this takes the last number with one digit less and the first
        // ones with the new count. For digits = 9 these are 99999999, 100000000, 100000001 and
        // 150000000, each with both signs.
        for (std::int64_t v : {power - 1, power, power + 1, power + power / 2})
            for (std::int64_t sign : {1, -1})
                numbers.push_back(v * sign);
        // The power stops at 10^18, since 10^19 does not fit a signed 64-bit integer and the
        // multiplication would overflow.
        if (digits < 19)
            power *= 10;
    }
    for (int version : {1, 2}) {
        for (int decimals = 0; decimals <= 4; ++decimals) {
            expectSamePackets(
                version,
                [decimals](BizPackerBase& p) {
                    p.AddIntField("n");
                    // The scale equals the decimals of the units, so no digit is rounded away and
                    // the test is about printing alone.
                    p.AddFloatField("price", std::uint8_t(decimals));
                    p.AddIntField("m");
                    p.AddFloatField("other", std::uint8_t(decimals));
                },
                int(numbers.size()),
                [&](int r, BizRowWriter& w, BizPackerBase& f) {
                    const std::int64_t v = numbers[std::size_t(r)];
                    // The second number is taken from the other end of the list, so most rows put
                    // short and long numbers side by side and a cell's room cannot be judged from
                    // its neighbour.
                    const std::int64_t u = numbers[numbers.size() - 1 - std::size_t(r)];
                    w.Int(v).Units(v, decimals).Int(u).Units(u, decimals);
                    f.GetField(0)->SetValue(v);
                    f.GetField(1)->SetValue(unitsAsDouble(v, decimals));
                    f.GetField(2)->SetValue(u);
                    f.GetField(3)->SetValue(unitsAsDouble(u, decimals));
                },
                "decimals " + std::to_string(decimals));
        }
    }
}

// A row reserves room for texts up to their field's width; longer ones, fields of no
// width and raw bytes check their own, with the same bytes and refusals.
TEST(BizRowWriter, TextsAroundTheirFieldsWidthAreTheFieldPathsBytes) {
    for (int version : {1, 2}) {
        expectSamePackets(
            version,
            [version](BizPackerBase& p) {
                // Width 0 takes texts of 0 to 40 bytes below, so nearly all of them exceed the
                // width and still have to be written whole.
                p.AddStrField("none", 0);
                p.AddStrField("eight", 8);
                p.AddIntField("n");
                // The declared width is far above any text written here, the longest being 5294
                // bytes, so a row's reserved room and its real size lie far apart.
                p.AddStrField("wide", 100000);
                if (version == 2)
                    p.AddRawField("raw", 6);
                p.AddStrField("text", 8);
            },
            300,
            [version](int r, BizRowWriter& w, BizPackerBase& f) {
                const QByteArray a(r % 41, char('a' + r % 26));
                // Lengths from 0 to 18 fall below, on and above the field's width of 8.
                const QByteArray b(r % 19, '\xb0');
                // Every seventh row carries a text of 5000 bytes or more between rows with short
                // ones, so the packer has to grow at changing points of a row.
                const QByteArray c(r % 7 == 0 ? 5000 + r : r, 'w');
                // Each of these characters takes two bytes once encoded. Four of them fill the
                // width of 8 exactly and five exceed it, though the QString is still shorter than
                // 8 characters.
                const QString text = QString(r % 9, QChar(u'中'));
                w.TextBytes(a).TextBytes(b).Int(r).TextBytes(c);
                f.GetField(0)->SetValue(BizValue::text(a));
                f.GetField(1)->SetValue(BizValue::text(b));
                f.GetField(2)->SetValue(r);
                f.GetField(3)->SetValue(BizValue::text(c));
                // The final text field is number 4 in version 1 and number 5 in version 2, where
                // the raw field comes before it.
                int next = 4;
                if (version == 2) {
                    // The raw lengths run from 0 to 6 and so reach the field's width but do not
                    // pass it, which would be refused.
                    const QByteArray raw(r % 7, char(r));
                    w.Raw(raw);
                    f.GetField(next++)->SetValue(BizValue::bytes(raw));
                }
                w.Text(text);
                f.GetField(next)->SetValue(text);
            },
            "texts around their width");
    }
}

// A cell of the field path's conversion may take far more than its field's share of the
// row's room (a huge double printed in full); the cells after it still find theirs, in a
// packer that starts small and grows in the middle of rows.
TEST(BizRowWriter, ALongCellInTheMiddleOfARowLeavesRoomForTheRest) {
    for (int version : {1, 2}) {
        expectSamePackets(
            version,
            [](BizPackerBase& p) {
                p.AddIntField("n");
                for (int i = 0; i < 4; ++i)
                    p.AddFloatField(QString("f%1").arg(i), 6);
                p.AddIntField("m");
                p.AddStrField("s", 4);
            },
            60,
            [](int r, BizRowWriter& w, BizPackerBase& f) {
                // The exponent runs from 250 to 299, just under the limit of a double, and odd
                // rows are negative. Four such cells with at least 251 digits each make a single
                // row longer than 1000 bytes.
                const double huge = std::pow(10.0, 250 + r % 50) * (r % 2 ? -1 : 1);
                w.Int(r);
                f.GetField(0)->SetValue(r);
                for (int i = 0; i < 4; ++i) {
                    w.Value(BizValue(huge));
                    f.GetField(1 + i)->SetValue(huge);
                }
                // These are the cells at risk: a short number and a text of exactly its field's
                // width, written after the long cells have used up more room than their fields
                // promised.
                w.Int(-r).TextBytes("tail");
                f.GetField(5)->SetValue(-r);
                f.GetField(6)->SetValue("tail");
            },
            "long cells");
    }
}

// Copies of the handle write to the same packer, cells of one row included.
TEST(BizRowWriter, CopiesOfTheHandleWriteTheSameRows) {
    for (int version : {1, 2}) {
        expectSamePackets(
            version,
            [](BizPackerBase& p) {
                p.AddIntField("n");
                p.AddFloatField("price", 2);
                p.AddStrField("s", 8);
            },
            50,
            [](int r, BizRowWriter& w, BizPackerBase& f) {
                // The copy is made before the row has any cell, so whichever handle writes first,
                // the other has to learn the new position from the packer.
                BizRowWriter copy = w;
                // Odd rows start through the copy and even rows through the original. The copy
                // then writes the text and the helper ends the row through the original, so both
                // orders of changing hands occur.
                if (r % 2)
                    copy.Int(r).Units(r * 25, 2);
                else
                    w.Int(r).Units(r * 25, 2);
                copy.TextBytes("x");
                f.GetField(0)->SetValue(r);
                // r * 25 hundredths is r / 4, which a double holds exactly, so rounding plays no
                // part in this comparison.
                f.GetField(1)->SetValue(double(r) / 4);
                f.GetField(2)->SetValue("x");
            },
            "copies");
    }
}

// A handle keeps where the next cell goes; when the packer has moved on without it (a
// new packing over other fields, another copy's rows), it must write where the packer
// stands, by the packer's fields.
TEST(BizRowWriter, AHandleKeptAcrossPackingsWritesWhereThePackerStands) {
    for (int version : {1, 2}) {
        auto typed = makePacker(version);
        typed->BeginPack();
        typed->AddIntField("n");
        typed->AddStrField("s", 8);
        // This handle is the single one requested from the packer. The later packings use it and
        // its copies without another call to Rows().
        BizRowWriter rows = typed->Rows();
        rows.Int(1).TextBytes("one").EndRow();
        rows.Int(2); // left open: the closing ends it
        typed->EndPack();
        // In the first round the handle remembers a packing with the fields in the opposite order.
        // In the second it remembers one with the same fields, where a stale position would be
        // harder to notice.
        for (int round = 0; round < 2; ++round) {
            typed->BeginPack();
            // The text field now comes first. A handle that went by the fields it had seen before
            // would treat the first cell as an integer.
            typed->AddStrField("s", 8);
            typed->AddIntField("n");
            BizRowWriter other = rows;
            other.TextBytes("two").Int(22).EndRow();
            rows.TextBytes("three").Int(33).EndRow();
            // The last row is begun by the copy and ended by the original, which had last written
            // the row before it.
            other.TextBytes("four").Int(44);
            rows.EndRow();
            typed->EndPack();

            auto fields = makePacker(version);
            fields->BeginPack();
            fields->AddStrField("s", 8);
            fields->AddIntField("n");
            // The first element names std::pair so that the type of the braced list can be
            // deduced; the others follow it.
            for (const auto& [text, n] : {std::pair{"two", 22}, {"three", 33}, {"four", 44}}) {
                fields->GetField(0)->SetValue(text);
                fields->GetField(1)->SetValue(n);
                // 44 marks the last row, which EndPack posts without an AddRecord.
                if (n != 44)
                    fields->AddRecord();
            }
            fields->EndPack();
            EXPECT_EQ(packed(*typed), packed(*fields)) << "version " << version << ", round " << round;
        }
    }
}

// Prices are written from their digits, never through a double: below 2^52 that must be
// the text the field path prints for the nearest double, whatever the field's decimals.
TEST(BizRowWriter, RandomPricesAreTheFieldPathsTextOfTheirNearestDouble) {
    // The fixed seed repeats the same prices on each run, so a reported failure can be reproduced.
    std::mt19937_64 random(5);
    for (int version : {1, 2}) {
        for (int i = 0; i < 2000; ++i) {
            const int decimals = int(random() % 9);
            // The scale is at least the number of decimals and up to 3 more, so the price's digits
            // are padded with zeros but not rounded.
            const std::uint8_t scale = std::uint8_t(decimals + random() % 4);
            // A shift by at least 12 leaves 52 bits or fewer, which keeps the units below 2^52.
            // Varying the shift up to 63 spreads the prices over all magnitudes, down to a single
            // bit, where an unshifted random number would nearly always be large.
            const auto units = std::int64_t(random() >> (12 + random() % 52)) * (random() % 2 ? 1 : -1);
            auto typed = makePacker(version);
            auto fields = makePacker(version);
            for (BizPackerBase* p : {typed.get(), fields.get()}) {
                p->BeginPack();
                p->AddFloatField("price", scale);
            }
            typed->Rows().Units(units, decimals).EndRow();
            fields->GetField(0)->SetValue(unitsAsDouble(units, decimals));
            typed->EndPack();
            fields->EndPack();
            // The assertion ends the test at the first difference, and its message gives the
            // units, decimals and scale needed to repeat that one price.
            ASSERT_EQ(packed(*typed), packed(*fields)) << units << " / 10^" << decimals << " scale " << int(scale);
        }
    }
}

} // namespace
