// Packing and reading an answer of 1000 rows x 20 fields in both packet versions, beside a
// plain copy of the same bytes, in one run: repetitions interleaved at random, and at the
// end each version's pack and unpack time against its copy as a ratio of medians. Reading
// goes through the fields (each cell as its type, or every cell as text) and through the
// typed cursor (numbers and exact units straight from the bytes, texts as their bytes) and
// through the column reader (the same values, a block of rows at a time).
// "row" is the time per row; bytes_per_second the packet's bytes per second. Values are
// made before the timing, so the codec alone is measured. Readers and writers resolve
// their field names once per dataset, as callers that read or write many rows do.
#include "foundation/BizColumnReader.h"
#include "foundation/BizCursor.h"
#include "foundation/BizPacket2Impl.h"
#include "foundation/BizPacketImpl.h"
#include "foundation/BizRowWriter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <type_traits>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kInts = 5, kFloats = 5, kTexts = 10;
constexpr int kFields = kInts + kFloats + kTexts;

struct Answer {
    std::vector<QString> names;
    std::vector<std::vector<BizValue>> rows;
    // The same rows as the typed writer takes them, in records as a caller keeps them:
    // integers, prices in hundredths, texts as GBK bytes in fixed fields.
    struct Record {
        std::array<std::int64_t, kInts> ints;
        std::array<std::int64_t, kFloats> units;
        std::array<std::array<char, 32>, kTexts> texts;
        std::array<std::uint8_t, kTexts> textLengths;
        QByteArrayView text(int f) const { return QByteArrayView(texts[f].data(), textLengths[f]); }
    };
    std::vector<Record> records;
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
            Answer::Record& record = a.records.emplace_back();
            for (int f = 0; f < kInts; ++f)
                record.ints[f] = row[f].toInt64();
            for (int f = 0; f < kFloats; ++f)
                record.units[f] = 345650 + r * 25 + f * 100; // the doubles above, in hundredths
            for (int f = 0; f < kTexts; ++f) {
                const QByteArray text = row[kInts + kFloats + f].toText();
                std::memcpy(record.texts[f].data(), text.constData(), std::size_t(text.size()));
                record.textLengths[f] = std::uint8_t(text.size());
            }
            a.rows.push_back(std::move(row));
        }
        return a;
    }();
    return a;
}

void declare(TBizPacker& p) {
    const Answer& a = answer();
    for (int f = 0; f < kFields; ++f) {
        if (f < kInts)
            p.AddIntField(a.names[f]);
        else if (f < kInts + kFloats)
            p.AddFloatField(a.names[f], 2);
        else
            p.AddStrField(a.names[f], 32);
    }
}

void pack(TBizPacker& p) {
    const Answer& a = answer();
    p.BeginPack();
    declare(p);
    std::array<TBizField*, kFields> fields{};
    for (int f = 0; f < kFields; ++f)
        fields[f] = p.GetField(a.names[f]);
    for (int r = 0; r < kRows; ++r) {
        for (int f = 0; f < kFields; ++f)
            fields[f]->SetValue(a.rows[r][f]);
        if (r + 1 < kRows)
            p.AddRecord();
    }
    p.EndPack(); // posts the last row
}

// The typed writer: each row's cells straight into the buffer.
void packTyped(BizPackerBase& p) {
    const Answer& a = answer();
    p.BeginPack();
    declare(p);
    BizRowWriter rows = p.Rows();
    for (const Answer::Record& record : a.records) {
        for (std::int64_t v : record.ints)
            rows.Int(v);
        for (std::int64_t v : record.units)
            rows.Units(v, 2);
        for (int f = 0; f < kTexts; ++f)
            rows.TextBytes(record.text(f));
        rows.EndRow();
    }
    p.EndPack();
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

template <class Packer> void BM_PackTyped(benchmark::State& state) {
    Packer p;
    packTyped(p);
    if (QByteArray(p.GetBuffer(), p.GetLength()) != packedAnswer<Packer>()) {
        state.SkipWithError("the typed writer's packet differs from the field path's");
        return;
    }
    for (auto _ : state) {
        packTyped(p);
        benchmark::DoNotOptimize(p.GetBuffer());
    }
    perRow(state, p.GetLength());
}

struct Sums {
    std::int64_t sum = 0;
    double total = 0;
    qsizetype chars = 0;

    void read(int f, TBizField* field) {
        if (f < kInts)
            sum += field->AsInt64();
        else if (f < kInts + kFloats)
            total += field->AsDouble();
        else
            chars += field->AsString().size();
    }
    void keep() {
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(chars);
    }
};

// How the fields path reads: each cell as its type through fields resolved once; each cell's
// field looked up by its name (as callers did before they resolved the names once per
// dataset); or every cell as text, as a caller that shows or keeps everything as QString.
enum class Reading { Resolved, ByName, AsText };

template <class Packer, class Unpacker, Reading How> void BM_Unpack(benchmark::State& state) {
    const QByteArray body = packedAnswer<Packer>();
    const Answer& a = answer();
    Unpacker u;
    for (auto _ : state) {
        u.Open(body);
        std::array<TBizField*, kFields> fields{};
        for (int f = 0; f < kFields; ++f)
            fields[f] = u.GetField(a.names[f]);
        Sums s;
        for (; !u.Eof(); u.Next()) {
            for (int f = 0; f < kFields; ++f) {
                if (How == Reading::AsText)
                    s.chars += fields[f]->AsString().size();
                else
                    s.read(f, How == Reading::ByName ? u.GetField(a.names[f]) : fields[f]);
            }
        }
        s.keep();
    }
    perRow(state, body.size());
}

// The typed path of the hot readers: integers, prices in exact hundredths, texts as the
// bytes they arrive in (compared or copied, not decoded).
template <class Packer, class Unpacker> void BM_UnpackTyped(benchmark::State& state) {
    const QByteArray body = packedAnswer<Packer>();
    const Answer& a = answer();
    Unpacker u;
    for (auto _ : state) {
        u.Open(body);
        BizCursor rows(u);
        std::array<int, kFields> columns{};
        for (int f = 0; f < kFields; ++f)
            columns[f] = rows.Column(a.names[f]);
        std::int64_t sum = 0, units = 0;
        qsizetype bytes = 0;
        for (; !rows.AtEnd(); rows.Next()) {
            for (int f = 0; f < kInts; ++f)
                sum += rows.Int(columns[f]).value_or(0);
            for (int f = kInts; f < kInts + kFloats; ++f)
                units += rows.Units(columns[f], 2).value_or(0);
            for (int f = kInts + kFloats; f < kFields; ++f)
                bytes += rows.Bytes(columns[f]).size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(units);
        benchmark::DoNotOptimize(bytes);
    }
    perRow(state, body.size());
}

// The column reader: the same values as the typed cursor reads, the columns declared once
// and the rows converted a block at a time; the packet read where it stands.
struct Read {
    std::int64_t sum = 0, units = 0;
    qsizetype bytes = 0;
    bool operator==(const Read&) const = default;
};

template <class Packer, biz_plain::Version version> void BM_UnpackColumns(benchmark::State& state) {
    const QByteArray body = packedAnswer<Packer>();
    const Answer& a = answer();
    BizColumnReader rows(version);
    std::array<int, kFields> columns{};
    for (int f = 0; f < kFields; ++f)
        columns[f] = f < kInts             ? rows.AddInt(a.names[f])
                     : f < kInts + kFloats ? rows.AddUnits(a.names[f], 2)
                                           : rows.AddBytes(a.names[f]);
    const auto read = [&] {
        Read r;
        rows.Open(body);
        while (const int n = rows.ReadBlock()) {
            for (int f = 0; f < kInts; ++f) {
                const std::int64_t* v = rows.Values(columns[f]);
                for (int i = 0; i < n; ++i)
                    r.sum += v[i];
            }
            for (int f = kInts; f < kInts + kFloats; ++f) {
                const std::int64_t* v = rows.Values(columns[f]);
                for (int i = 0; i < n; ++i)
                    r.units += v[i];
            }
            for (int f = kInts + kFloats; f < kFields; ++f) {
                const BizColumnBytes texts = rows.BytesOf(columns[f]);
                for (int i = 0; i < n; ++i)
                    r.bytes += texts[i].size();
            }
        }
        return r;
    };
    // What the typed cursor reads of the same packet, for the check below.
    using Unpacker = std::conditional_t<version == biz_plain::Version::V1, TBiz1Unpacker, TBiz2Unpacker>;
    Unpacker u;
    u.Open(body);
    Read expected;
    for (BizCursor cells(u); !cells.AtEnd(); cells.Next()) {
        for (int f = 0; f < kFields; ++f) {
            const int c = cells.Column(a.names[f]);
            if (f < kInts)
                expected.sum += cells.Int(c).value_or(0);
            else if (f < kInts + kFloats)
                expected.units += cells.Units(c, 2).value_or(0);
            else
                expected.bytes += cells.Bytes(c).size();
        }
    }
    if (!(read() == expected) || !rows.InOnePass()) {
        state.SkipWithError("the column reader does not read what the typed cursor reads in one pass");
        return;
    }
    for (auto _ : state) {
        Read r = read();
        benchmark::DoNotOptimize(r);
    }
    perRow(state, body.size());
}

// Opening alone (the copy and the cell table), without reading a cell: what the typed path
// pays before its first read.
template <class Packer, class Unpacker> void BM_Open(benchmark::State& state) {
    const QByteArray body = packedAnswer<Packer>();
    Unpacker u;
    for (auto _ : state) {
        u.Open(body);
        BizCursor rows(u);
        benchmark::DoNotOptimize(rows.RowCount());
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
BENCHMARK(BM_PackTyped<TBiz1Packer>)->Name("v1/pack_typed");
BENCHMARK(BM_Unpack<TBiz1Packer, TBiz1Unpacker, Reading::Resolved>)->Name("v1/unpack");
BENCHMARK(BM_Unpack<TBiz1Packer, TBiz1Unpacker, Reading::ByName>)->Name("v1/unpack_by_name");
BENCHMARK(BM_Unpack<TBiz1Packer, TBiz1Unpacker, Reading::AsText>)->Name("v1/unpack_text");
BENCHMARK(BM_UnpackTyped<TBiz1Packer, TBiz1Unpacker>)->Name("v1/unpack_typed");
BENCHMARK(BM_UnpackColumns<TBiz1Packer, biz_plain::Version::V1>)->Name("v1/unpack_columns");
BENCHMARK(BM_Open<TBiz1Packer, TBiz1Unpacker>)->Name("v1/open");
BENCHMARK(BM_Copy<TBiz1Packer>)->Name("v1/memcpy");
BENCHMARK(BM_Pack<TBiz2Packer>)->Name("v2/pack");
BENCHMARK(BM_PackTyped<TBiz2Packer>)->Name("v2/pack_typed");
BENCHMARK(BM_Unpack<TBiz2Packer, TBiz2Unpacker, Reading::Resolved>)->Name("v2/unpack");
BENCHMARK(BM_Unpack<TBiz2Packer, TBiz2Unpacker, Reading::ByName>)->Name("v2/unpack_by_name");
BENCHMARK(BM_Unpack<TBiz2Packer, TBiz2Unpacker, Reading::AsText>)->Name("v2/unpack_text");
BENCHMARK(BM_UnpackTyped<TBiz2Packer, TBiz2Unpacker>)->Name("v2/unpack_typed");
BENCHMARK(BM_UnpackColumns<TBiz2Packer, biz_plain::Version::V2>)->Name("v2/unpack_columns");
BENCHMARK(BM_Open<TBiz2Packer, TBiz2Unpacker>)->Name("v2/open");
BENCHMARK(BM_Copy<TBiz2Packer>)->Name("v2/memcpy");

// Keeps the median time per iteration of every benchmark, for the ratios at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (!r.error_occurred && r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                nanoseconds[r.run_name.function_name] = r.GetAdjustedRealTime() * unitInNs(r.time_unit);
        }
    }
    std::map<std::string, double> nanoseconds; // median per iteration (one packet)

private:
    static double unitInNs(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    // Interleaved repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=15";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string minTime = "--benchmark_min_time=0.05";
    const auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
                return true;
        return false;
    };
    if (!given("--benchmark_repetitions"))
        args.push_back(repetitions.data());
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(interleave.data());
    if (!given("--benchmark_min_time"))
        args.push_back(minTime.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& ns = reporter.nanoseconds;
    std::printf("\nmedian ns/row, and times a memcpy of the same packet:\n");
    for (const char* version : {"v1", "v2"}) {
        const auto copy = ns.find(std::string(version) + "/memcpy");
        if (copy == ns.end() || copy->second <= 0)
            continue;
        std::printf("%s memcpy            %9.1f ns/row\n", version, copy->second / kRows);
        for (const char* what : {"pack", "pack_typed", "unpack", "unpack_by_name", "unpack_text", "unpack_typed", "unpack_columns", "open"}) {
            const auto it = ns.find(std::string(version) + "/" + what);
            if (it != ns.end())
                std::printf("%s %-16s %9.1f ns/row  %7.1fx\n", version, what, it->second / kRows,
                            it->second / copy->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
