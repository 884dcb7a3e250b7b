// The push path's raw quote column against the general version-2 reader, its cursor and the
// column reader. The first byte picks how the rest is used:
// - even: the rest is a body as it came from the wire. Whatever the raw column reader takes,
//   the general reader must take too and give the same cells, in place, row by row.
// - odd: the rest is quote records, written by the real writer as a quote push (perhaps after
//   a text field) and read back. Such a body is the plain form: the raw column reader must
//   take it and give back exactly the records written.
#include "foundation/BizColumnReader.h"
#include "foundation/BizCursor.h"
#include "foundation/BizPacket2Impl.h"
#include "foundation/BizRawColumn.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr char kName[] = "futu_hq_raw";

// The general reader's cells of the first field of the name, when that field is raw; false
// where it leaves no such column.
bool generalCells(QByteArrayView body, std::vector<QByteArrayView>& out) {
    if (!IsBiz2Body(body))
        return false;
    TBiz2Unpacker rows;
    rows.OpenInPlace(body);
    if (rows.GetFieldCount() == 0)
        return false;
    BizCellTable table;
    if (!rows.GetCellTable(table))
        return false;
    BizCursor cells(table);
    const int column = cells.Column(u"futu_hq_raw");
    if (column < 0 || cells.Type(column) != 'R')
        return false;
    for (rows.First(); !rows.Eof(); rows.Next(), cells.Next())
        out.push_back(cells.Bytes(column));
    return int(out.size()) == rows.GetRecordCount();
}

bool sameView(QByteArrayView a, QByteArrayView b) {
    // The same bytes where they stand: a view into the body, not a copy of equal bytes.
    return a.size() == b.size() && (a.size() == 0 || a.data() == b.data());
}

// Reads the body both ways; true when the raw column reader took it.
bool compare(QByteArrayView body) {
    biz_raw::RawCells fast;
    if (!biz_raw::readRawColumn(body, kName, fast)) {
        if (!fast.isEmpty())
            std::abort(); // a refusal leaves no cell behind
        return false;
    }
    for (QByteArrayView cell : fast)
        if (cell.size() > 0 && (cell.data() < body.data() || cell.data() + cell.size() > body.data() + body.size()))
            std::abort();

    std::vector<QByteArrayView> general;
    if (!generalCells(body, general) || general.size() != std::size_t(fast.size()))
        std::abort();
    for (std::size_t r = 0; r < general.size(); ++r)
        if (!sameView(fast[qsizetype(r)], general[r]))
            std::abort();

    // The column reader gives the same cells of its first dataset.
    BizColumnReader columns(biz_plain::Version::V2);
    const int raw = columns.AddBytes(kName);
    columns.Open(body);
    if (columns.RowCount() != fast.size() || !columns.Has(raw))
        std::abort();
    int read = 0;
    while (const int n = columns.ReadBlock()) {
        for (int i = 0; i < n; ++i, ++read)
            if (!sameView(columns.Bytes(raw, i), fast[read]) || !sameView(columns.BytesOf(raw)[i], fast[read]))
                std::abort();
    }
    if (read != fast.size())
        std::abort();
    return true;
}

// A quote push of the records the bytes give: a count and a width, then each record's
// length and bytes.
void writtenPush(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return;
    const bool withCode = data[0] & 1;
    const int count = data[0] >> 1 & 7;
    static constexpr int kWidths[] = {0, 1, 8, 64, 308, 308, 512, 4096};
    const int width = kWidths[data[1] & 7];
    std::size_t pos = 2;
    std::vector<QByteArray> records;
    for (int r = 0; r < count; ++r) {
        std::size_t n = pos < size ? data[pos++] : 0;
        if (n == 255)
            n = std::size_t(width); // a record filling its field
        n = std::min({n, std::size_t(width), size - pos});
        records.emplace_back(reinterpret_cast<const char*>(data + pos), qsizetype(n));
        pos += n;
    }

    TBiz2Packer p;
    p.BeginPack();
    if (withCode)
        p.AddStrField("contract_code", 16);
    p.AddRawField(kName, width);
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (r > 0)
            p.AddRecord();
        if (withCode)
            p.GetField(0)->SetValue(QStringLiteral("IF25%1").arg(r));
        p.GetField(kName)->SetValue(BizValue::bytes(records[r]));
    }
    p.EndPack();
    const QByteArray body(p.GetBuffer(), p.GetLength());
    if (!compare(body))
        std::abort(); // the writer's own quote push is the plain form
    biz_raw::RawCells cells;
    biz_raw::readRawColumn(body, kName, cells);
    // The field path posts one row even when no record was set.
    const std::size_t rows = records.empty() ? 1 : records.size();
    if (std::size_t(cells.size()) != rows)
        std::abort();
    for (std::size_t r = 0; r < records.size(); ++r)
        if (cells[qsizetype(r)] != records[r])
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        compare(QByteArrayView(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
    else
        writtenPush(data + 1, size - 1);
    return 0;
}
