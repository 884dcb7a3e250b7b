// The typed row writer against the field path, driven by a script the bytes spell: the same
// fields, the same cells and the same datasets through both ways must give the same packet,
// byte for byte, in both versions. A cell the writer refuses drops its row (the field path is
// then never given it); a refused text or raw cell must be refused by the field path too, and
// a cell the writer takes must not make the field path throw.
//
// Script: a head byte (version, first layout), then operations until the bytes run out.
// A layout is a field count and, per field, a type and a width/scale byte. Operations:
// Int, Units, TextBytes, Text, Raw, Value, Skip, EndRow, NewDataset (with its layout), and a
// switch to the other of two copies of the handle.
#include "foundation/BizPacket2Impl.h"
#include "foundation/BizPacketImpl.h"
#include "foundation/BizRowWriter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::int64_t int64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = v << 8 | byte();
        return std::int64_t(v);
    }
    QByteArray bytes() {
        std::size_t n = byte();
        if (n >= 200)
            n = std::size_t(n - 200) * 100; // now and then a long one
        n = std::min(n, size_ - std::min(pos_, size_));
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_), qsizetype(n));
        pos_ += n;
        return out;
    }
    QString text() {
        const QByteArray b = bytes();
        QString out;
        for (qsizetype i = 0; i + 1 < b.size(); i += 2)
            out.append(QChar(char16_t(std::uint8_t(b[i]) << 8 | std::uint8_t(b[i + 1]))));
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

struct Field {
    char type;
    int width;
    std::uint8_t scale;
};

std::vector<Field> layout(Script& s, int version) {
    static constexpr int kWidths[] = {0, 1, 3, 8, 16, 64, 308, 5000};
    std::vector<Field> fields(std::size_t(1 + s.byte() % 8));
    for (Field& f : fields) {
        const std::uint8_t t = s.byte();
        const char types[] = {'I', 'F', 'S', 'R'};
        f.type = types[t % 4];
        if (version == 1 && f.type == 'R')
            f.type = 'S';
        f.width = kWidths[t >> 2 & 7];
        f.scale = std::uint8_t((t >> 5) * 3 % 21); // 0..18, and beyond what units can be exact in
        if (t >> 5 == 7)
            f.scale = std::uint8_t(f.width % 21);
    }
    return fields;
}

void declare(BizPackerBase& p, const std::vector<Field>& fields) {
    for (std::size_t f = 0; f < fields.size(); ++f)
        p.AddField(QStringLiteral("f%1").arg(f), fields[f].type, fields[f].width, fields[f].scale);
}

BizValue valueOf(Script& s) {
    switch (s.byte() % 6) {
    case 0:
        return BizValue(s.int64());
    case 1: {
        const std::int64_t bits = s.int64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return BizValue(d);
    }
    case 2:
        return BizValue::text(s.bytes());
    case 3:
        return BizValue::bytes(s.bytes());
    case 4:
        return BizValue(s.text());
    default:
        return BizValue::null();
    }
}

// Does the field path refuse this value in a field of this kind? A scratch packet of the
// same layout, the value set and posted.
bool fieldPathRefuses(int version, const std::vector<Field>& fields, std::size_t f, const BizValue& value) {
    std::unique_ptr<BizPackerBase> p;
    if (version == 2)
        p = std::make_unique<TBiz2Packer>();
    else
        p = std::make_unique<TBiz1Packer>();
    p->BeginPack();
    declare(*p, fields);
    try {
        p->GetField(int(f))->SetValue(value);
        p->EndPack();
    } catch (const BizPackRefused&) {
        return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script s(data, size);
    const int version = s.byte() % 2 ? 2 : 1;
    std::unique_ptr<BizPackerBase> typed, byFields;
    if (version == 2) {
        typed = std::make_unique<TBiz2Packer>();
        byFields = std::make_unique<TBiz2Packer>();
    } else {
        typed = std::make_unique<TBiz1Packer>();
        byFields = std::make_unique<TBiz1Packer>();
    }
    std::vector<Field> fields = layout(s, version);
    typed->BeginPack();
    byFields->BeginPack();
    declare(*typed, fields);
    declare(*byFields, fields);
    BizRowWriter handles[2] = {typed->Rows(), typed->Rows()};
    int active = 0;

    // The open row's values as the field path takes them (unset: the cell was skipped), and
    // the rows of the current dataset.
    std::vector<std::optional<BizValue>> row;
    int rows = 0;
    int datasets = 1;
    const auto endRow = [&] {
        try {
            handles[active].EndRow();
        } catch (const BizPackRefused&) {
            row.clear();
            return;
        }
        try {
            if (rows > 0)
                byFields->AddRecord();
            for (std::size_t f = 0; f < row.size(); ++f)
                if (row[f])
                    byFields->GetField(int(f))->SetValue(*row[f]);
        } catch (const BizPackRefused&) {
            std::abort(); // the writer took the row
        }
        row.clear();
        ++rows;
    };
    // The field path posts a row when a dataset closes: the writer's dataset gets a row of
    // nothing set when it has none, and its open row is ended.
    const auto closeDataset = [&] {
        if (!row.empty() || rows == 0)
            endRow();
    };

    while (!s.done()) {
        BizRowWriter& w = handles[active];
        const std::uint8_t op = s.byte();
        std::optional<BizValue> value;
        bool skipped = false;
        try {
            switch (op % 11) {
            case 0: {
                const std::int64_t v = s.int64();
                value = BizValue(v);
                w.Int(v);
                break;
            }
            case 1: {
                const std::int64_t units = s.int64() >> (s.byte() % 64);
                const int decimals = int(s.byte() % 21) - 1;
                double power = 1;
                for (int i = 0; i < decimals; ++i)
                    power *= 10;
                value = BizValue(double(units) / power);
                w.Units(units, decimals);
                break;
            }
            case 2: {
                const QByteArray b = s.bytes();
                value = BizValue::text(b);
                w.TextBytes(b);
                break;
            }
            case 3: {
                const QString t = s.text();
                value = BizValue(t);
                w.Text(t);
                break;
            }
            case 4: {
                const QByteArray b = s.bytes();
                value = BizValue::bytes(b);
                w.Raw(b);
                break;
            }
            case 5:
                value = valueOf(s);
                w.Value(*value);
                break;
            case 6:
                w.Skip();
                skipped = true;
                break;
            case 7:
            case 8:
                endRow();
                continue;
            case 9: {
                const int code = s.byte();
                if (version == 2 && datasets >= 32)
                    continue; // a 33rd dataset is refused, before anything changes
                closeDataset();
                const QString name = QStringLiteral("d%1").arg(datasets);
                typed->NewDataset(name, code);
                byFields->NewDataset(name, code);
                fields = layout(s, version);
                declare(*typed, fields);
                declare(*byFields, fields);
                rows = 0;
                ++datasets;
                continue;
            }
            default:
                active = 1 - active;
                if (s.byte() % 4 == 0)
                    handles[active] = handles[1 - active]; // a fresh copy
                continue;
            }
        } catch (const BizPackRefused& e) {
            // The whole open row is dropped. A text or raw cell refused for its bytes is one
            // the field path refuses in that field too.
            using R = BizPackRefused::Reason;
            if ((e.reason() == R::ForbiddenByte || e.reason() == R::RawTooLong) && value &&
                row.size() < fields.size() && !fieldPathRefuses(version, fields, row.size(), *value))
                std::abort();
            row.clear();
            continue;
        }
        if (skipped)
            row.emplace_back();
        else
            row.push_back(std::move(value));
    }
    closeDataset();
    typed->EndPack();
    byFields->EndPack();
    if (typed->GetLength() != byFields->GetLength() ||
        std::memcmp(typed->GetBuffer(), byFields->GetBuffer(), std::size_t(typed->GetLength())) != 0)
        std::abort();
    return 0;
}
