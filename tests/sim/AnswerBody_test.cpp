// simbroker's answers and pushes are written by rows; the bytes must stay those that
// setting each field and posting it gives, which the client's readers were tested against.
#include "AnswerBody.h"

#include "foundation/BizPacket.h"

#include <gtest/gtest.h>

namespace {

// The same answer written through the fields: one declared field per column, each value
// set and posted, unset values as null.
QByteArray packedThroughFields(int version, const std::vector<std::pair<QString, char>>& columns,
                               const std::vector<std::vector<BizValue>>& rows) {
    const std::unique_ptr<TBizPacker> p = CreatePacker(version);
    p->BeginPack();
    for (const auto& [name, type] : columns)
        p->AddField(name, type, type == 'I' ? 20 : type == 'F' ? 24 : type == 'R' ? 308 : 255, type == 'F' ? 4 : 0);
    // AddRecord runs between rows and not after the last, so n rows take n - 1 calls and no blank
    // row trails. With no rows the loop is skipped and the packet is closed straight after its
    // column list.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t f = 0; f < columns.size(); ++f) {
            const BizValue& v = rows[r][f];
            p->GetField(int(f))->SetValue(v.isUnset() ? BizValue::null() : v);
        }
        if (r + 1 < rows.size())
            p->AddRecord();
    }
    p->EndPack();
    return QByteArray(p->GetBuffer(), p->GetLength());
}

TEST(AnswerBody, RowsAreWrittenAsTheFieldsWouldWriteThem) {
    for (int version : {1, 2}) {
        sim::AnswerBody answer;
        std::vector<std::vector<BizValue>> rows;
        for (int r = 0; r < 300; ++r) {
            answer.newRow();
            // note is present in row 0 and first left unset in row 3, then in rows 10, 17 and so
            // on, so the column is known before a row goes without it.
            std::vector<BizValue> row = {BizValue(1000 + r), BizValue(3512.5 + r * 0.2),
                                         BizValue(QString::fromUtf8("IF25%1 买入").arg(r % 12)),
                                         r % 7 != 3 ? BizValue(QString::number(r)) : BizValue()};
            // The raw column belongs to the version 2 case alone. Its filler byte is r modulo 256,
            // so row 256 repeats the bytes of row 0.
            if (version == 2)
                row.push_back(BizValue::bytes(QByteArray(308, char(r))));
            answer.set("entrust_no", row[0]);
            answer.set("entrust_price", row[1]);
            answer.set("contract_code", row[2]);
            // An unset note is not handed to the answer at all; pack has to supply the null that
            // the reference writes for it.
            if (!row[3].isUnset())
                answer.set("note", row[3]);
            if (version == 2)
                answer.set("record", row[4]);
            rows.push_back(row);
        }
        // The columns stand in the order in which the first row set them, since the comparison is
        // byte for byte.
        std::vector<std::pair<QString, char>> columns = {
            {"entrust_no", 'I'}, {"entrust_price", 'F'}, {"contract_code", 'S'}, {"note", 'S'}};
        if (version == 2)
            columns.emplace_back("record", 'R');
        EXPECT_EQ(answer.pack(version), packedThroughFields(version, columns, rows)) << version;
    }
}

TEST(AnswerBody, RefusalsAndEmptyAnswersKeepTheirForm) {
    for (int version : {1, 2}) {
        sim::AnswerBody empty;
        EXPECT_EQ(empty.pack(version), packedThroughFields(version, {}, {})) << version;
        // x is set before the refusal and has to be gone afterwards: the expected packet is one
        // row with error_no and error_info alone.
        sim::AnswerBody refused;
        refused.set("x", BizValue(1));
        refused.fail(-5, QString::fromUtf8("资金不足"));
        EXPECT_EQ(refused.pack(version),
                  packedThroughFields(version, {{"error_no", 'I'}, {"error_info", 'S'}},
                                      {{BizValue(-5), BizValue(QString::fromUtf8("资金不足"))}}))
            << version;
    }
}

} // namespace
