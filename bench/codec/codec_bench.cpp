// Packing and reading an answer of 1000 rows x 20 fields in both packet versions, beside a
// plain copy of the same bytes. "row" is the time per row; bytes_per_second the packet's
// bytes per second. Values are made before the timing, so the codec alone is measured.
#include "foundation/BizPacket2Impl.h"
#include "foundation/BizPacketImpl.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kInts = 5, kFloats = 5, kTexts = 10;
constexpr int kFields = kInts + kFloats + kTexts;

struct Answer {
    std::vector<QString> names;
    std::vector<std::vector<BizValue>> rows;
};

const Answer& answer() {
    static const Answer a = [] {
        Answer a;
        for (int f = 0; f < kFields; ++f)
            a.names.push_back(QString(f < kInts             ? "int_field_%1"
                                      : f < kInts + kFloats ? "price_%1"
                                                            : "text_%1")
                                  .arg(f));
        for (int r = 0; r < kRows; ++r) {
            std::vector<BizValue> row;
            for (int f = 0; f < kInts; ++f)
                row.emplace_back(std::int64_t{3000000000} + r * 7 + f);
            for (int f = 0; f < kFloats; ++f)
                row.emplace_back(3456.5 + r * 0.25 + f);
            for (int f = 0; f < kTexts; ++f)
                row.push_back(BizValue(QString::fromUtf8("IF25%1 买入开仓").arg(r % 12 + f)));
            a.rows.push_back(std::move(row));
        }
        return a;
    }();
    return a;
}

void pack(TBizPacker& p) {
    const Answer& a = answer();
    p.BeginPack();
    for (int f = 0; f < kFields; ++f) {
        if (f < kInts)
            p.AddIntField(a.names[f]);
        else if (f < kInts + kFloats)
            p.AddFloatField(a.names[f], 2);
        else
            p.AddStrField(a.names[f], 32);
    }
    for (int r = 0; r < kRows; ++r) {
        for (int f = 0; f < kFields; ++f)
            p.GetField(a.names[f])->SetValue(a.rows[r][f]);
        if (r + 1 < kRows)
            p.AddRecord();
    }
    p.EndPack(); // posts the last row
}

template <class Packer> QByteArray packedAnswer() {
    Packer p;
    pack(p);
    return QByteArray(p.GetBuffer(), p.GetLength());
}

void perRow(benchmark::State& state, qsizetype bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    state.counters["row"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

template <class Packer> void BM_Pack(benchmark::State& state) {
    Packer p;
    for (auto _ : state) {
        pack(p);
        benchmark::DoNotOptimize(p.GetBuffer());
    }
    perRow(state, p.GetLength());
}

template <class Packer, class Unpacker> void BM_Unpack(benchmark::State& state) {
    const QByteArray body = packedAnswer<Packer>();
    const Answer& a = answer();
    Unpacker u;
    for (auto _ : state) {
        u.Open(body);
        std::int64_t sum = 0;
        double total = 0;
        qsizetype chars = 0;
        for (; !u.Eof(); u.Next()) {
            for (int f = 0; f < kFields; ++f) {
                TBizField* field = u.GetField(a.names[f]);
                if (f < kInts)
                    sum += field->AsInt64();
                else if (f < kInts + kFloats)
                    total += field->AsDouble();
                else
                    chars += field->AsString().size();
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(chars);
    }
    perRow(state, body.size());
}

template <class Packer> void BM_Copy(benchmark::State& state) {
    const QByteArray body = packedAnswer<Packer>();
    std::vector<char> target(static_cast<std::size_t>(body.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), body.constData(), target.size());
        benchmark::ClobberMemory();
    }
    perRow(state, body.size());
}

BENCHMARK(BM_Pack<TBiz1Packer>)->Name("v1/pack");
BENCHMARK(BM_Unpack<TBiz1Packer, TBiz1Unpacker>)->Name("v1/unpack");
BENCHMARK(BM_Copy<TBiz1Packer>)->Name("v1/memcpy");
BENCHMARK(BM_Pack<TBiz2Packer>)->Name("v2/pack");
BENCHMARK(BM_Unpack<TBiz2Packer, TBiz2Unpacker>)->Name("v2/unpack");
BENCHMARK(BM_Copy<TBiz2Packer>)->Name("v2/memcpy");

} // namespace

BENCHMARK_MAIN();
