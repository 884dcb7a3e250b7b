// The raw-column reader of the push path against the general version-2 reader: for every
// body it accepts it must give exactly the cells the general reader gives, and it must
// leave to the general reader every body it cannot read as plainly (the quote push form is
// taken, and so are mixed fields and several rows).
#include "foundation/BizPacket2Impl.h"
#include "foundation/BizCursor.h"
#include "foundation/BizRawColumn.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The unnamed namespace keeps this helper apart from the one of the same name in
// BizPacket2_test.cpp, should both be linked into one test program.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// What the general reader gives for the first field "futu_hq_raw", row by row, when that
// field is raw; nothing when the body has no such column.
std::optional<std::vector<QByteArray>> generalCells(const QByteArray& body) {
    if (!IsBiz2Body(body))
        return std::nullopt;
    TBiz2Unpacker rows;
    rows.OpenInPlace(body);
    if (rows.GetFieldCount() == 0)
        return std::nullopt;
    BizCellTable table;
    if (!rows.GetCellTable(table))
        return std::nullopt;
    BizCursor cells(table);
    const int column = cells.Column(u"futu_hq_raw");
    // A column of the right name but of another type counts as absent, because the fast reader is
    // expected to leave such a body alone too.
    if (column < 0 || cells.Type(column) != 'R')
        return std::nullopt;
    std::vector<QByteArray> out;
    // Two cursors run side by side: rows says when the data ends and cells supplies the bytes.
    // Both have to advance in the same step or the cells would be paired with the wrong row.
    for (rows.First(); !rows.Eof(); rows.Next(), cells.Next())
        out.push_back(cells.Bytes(column).toByteArray());
    return out;
}

// An empty optional means the body was left to the general reader, while an empty vector would
// mean it was accepted and has no rows. The views are copied so that the result stands on its own.
std::optional<std::vector<QByteArray>> fastCells(const QByteArray& body) {
    biz_raw::RawCells cells;
    if (!biz_raw::readRawColumn(body, "futu_hq_raw", cells))
        return std::nullopt;
    std::vector<QByteArray> out;
    for (QByteArrayView c : cells)
        out.push_back(c.toByteArray());
    return out;
}

// Whatever the fast reader accepts, it reads as the general reader does.
void expectSameWhereAccepted(const QByteArray& body) {
    const auto fast = fastCells(body);
    // Declining a body passes here, so this check alone would not notice a reader that accepts
    // nothing; the test of the plain forms demands acceptance.
    if (!fast)
        return;
    const auto general = generalCells(body);
    ASSERT_TRUE(general.has_value()) << body.toHex().constData();
    EXPECT_EQ(*fast, *general) << body.toHex().constData();
}

// An empty list still yields one row, because EndPack posts the pending one; its cell is then a
// raw value of length 0.
QByteArray quotePush(const std::vector<QByteArray>& records, int width = 308) {
    TBiz2Packer p;
    p.BeginPack();
    p.AddRawField("futu_hq_raw", width);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0)
            p.AddRecord();
        p.GetField("futu_hq_raw")->SetValue(BizValue::bytes(records[i]));
    }
    p.EndPack();
    return QByteArray(p.GetBuffer(), p.GetLength());
}

// The raw column stands between other fields, and its cells are 10, 11 and 12 bytes long with a
// different letter in each row. Reading a neighbouring column or a wrong row therefore changes the
// result.
QByteArray mixedRows() {
    TBiz2Packer p;
    p.BeginPack();
    p.AddStrField("contract_code", 16);
    p.AddIntField("n");
    p.AddRawField("futu_hq_raw", 32);
    p.AddRawField("other", 8);
    for (int r = 0; r < 3; ++r) {
        if (r > 0)
            p.AddRecord();
        p.GetField("contract_code")->SetValue(QStringLiteral("IF250%1").arg(r));
        p.GetField("n")->SetValue(std::int64_t{r * 7});
        p.GetField("futu_hq_raw")->SetValue(BizValue::bytes(QByteArray(10 + r, char('a' + r))));
        p.GetField("other")->SetValue(BizValue::bytes(hex("00 01")));
    }
    p.EndPack();
    return QByteArray(p.GetBuffer(), p.GetLength());
}

// A one-byte field ('C') is not written by our packer but is met from other writers.
const QByteArray kOneByteField = hex("21 01 03 00"
                                     "00000002 00000001 00000027 00000000") +
                                 "flag" + hex("00") + "C" + hex("00000001 00") + "futu_hq_raw" + hex("00") + "R" +
                                 hex("00000008 00") + "B" + hex("00") + hex("00000003") + "abc" + hex("00");

TEST(BizRawColumn, PlainFormsAreReadAsTheGeneralReaderReadsThem) {
    QByteArray record(308, '\0');
    // Multiplying by 7 modulo 256 runs through all byte values before it repeats, so the 308 bytes
    // include NUL and the separator 0x01, and a read shifted by one byte differs.
    for (int i = 0; i < record.size(); ++i)
        record[i] = char(i * 7);
    const std::vector<QByteArray> bodies = {quotePush({record}), quotePush({record, record.left(5), QByteArray()}),
                                            mixedRows(), quotePush({}), kOneByteField};
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toHex().left(80).constData());
        const auto fast = fastCells(body);
        ASSERT_TRUE(fast.has_value());
        EXPECT_EQ(*fast, generalCells(body).value());
    }
    // The comparisons above set one reader against the other. This one is made with the bytes that
    // went in, so an error shared by both readers would show.
    EXPECT_EQ(fastCells(quotePush({record}))->front(), record);
}

TEST(BizRawColumn, LeavesOtherFormsToTheGeneralReader) {
    TBiz2Packer two;
    two.BeginPack();
    two.AddRawField("futu_hq_raw", 8);
    two.GetField("futu_hq_raw")->SetValue(BizValue::bytes("abc"));
    two.NewDataset("second", 0);
    two.AddIntField("n");
    two.EndPack();
    TBiz2Packer asText;
    asText.BeginPack();
    asText.AddStrField("futu_hq_raw", 8);
    asText.GetField("futu_hq_raw")->SetValue("abc");
    asText.EndPack();
    // The name differs from the wanted one in a single letter and has the same length, so matching
    // by length or by a prefix would not be enough.
    TBiz2Packer noColumn;
    noColumn.BeginPack();
    noColumn.AddRawField("futu_hb_raw", 8);
    noColumn.EndPack();
    const QByteArray good = quotePush({QByteArray(20, 'x')});
    QByteArray lyingLength = good;
    // The packet ends with the length word (4), the value (20) and a NUL (1), so 25 from the end
    // is the word's highest byte. The length turns from 20 into 0x7F000014.
    lyingLength[good.size() - 25] = char(0x7F); // the cell's length word claims far more
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"two datasets", QByteArray(two.GetBuffer(), two.GetLength())},
        {"text column", QByteArray(asText.GetBuffer(), asText.GetLength())},
        {"no such column", QByteArray(noColumn.GetBuffer(), noColumn.GetLength())},
        {"version 1", QByteArray("\x10\x01")},
        {"empty", QByteArray()},
        {"header only", hex("21 01")},
        {"start past the end", hex("21 01 09 00")},
        {"lying cell length", lyingLength},
        {"a byte too many", good + '\0'},
        {"a byte too few", good.chopped(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        biz_raw::RawCells cells;
        EXPECT_FALSE(biz_raw::readRawColumn(c.body, "futu_hq_raw", cells));
        // A refusal must leave no cells behind, even when it comes after the column has been
        // found, as with the false cell length.
        EXPECT_TRUE(cells.isEmpty());
    }
}

TEST(BizRawColumn, TheFirstOfTwoFieldsOfTheNameIsRead) {
    TBiz2Packer p;
    p.BeginPack();
    p.AddRawField("futu_hq_raw", 8);
    p.AddRawField("futu_hq_raw", 8);
    // The cells are set by index because the shared name cannot tell the two fields apart.
    p.GetField(0)->SetValue(BizValue::bytes("first"));
    p.GetField(1)->SetValue(BizValue::bytes("second"));
    p.EndPack();
    const QByteArray body(p.GetBuffer(), p.GetLength());
    ASSERT_TRUE(fastCells(body).has_value());
    EXPECT_EQ(fastCells(body)->front(), "first");
    EXPECT_EQ(*fastCells(body), generalCells(body).value());
}

TEST(BizRawColumn, EveryTruncationAndByteChangeReadsAsTheGeneralReaderOrIsLeftToIt) {
    const QByteArray bodies[] = {quotePush({QByteArray(40, 'q')}), mixedRows(), kOneByteField,
                                 quotePush({QByteArray(3, 'a'), QByteArray(4, 'b')}, 6)};
    for (const QByteArray& body : bodies) {
        // The limit is inclusive, so the complete body is checked along with its cuts.
        for (qsizetype n = 0; n <= body.size(); ++n)
            expectSameWhereAccepted(body.left(n));
        // The fixed seed makes a failure repeatable, and a new generator for each body keeps its
        // changes independent of the other bodies in the list.
        QRandomGenerator random(16);
        for (int i = 0; i < 20000; ++i) {
            QByteArray changed = body;
            const int edits = 1 + int(random.bounded(3));
            for (int e = 0; e < edits; ++e) {
                // Edits may fall on the same place or leave a byte as it was. That does no harm,
                // since an unchanged body must satisfy the check too.
                const int at = int(random.bounded(int(changed.size())));
                // Small values hit the counts, lengths and types that matter most.
                changed[at] = random.bounded(2) ? char(random.bounded(256)) : char(random.bounded(4));
            }
            expectSameWhereAccepted(changed);
        }
    }
}

} // namespace
