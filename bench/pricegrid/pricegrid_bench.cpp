// Quotes past the quote cache into the price grid model. Recorded 308-byte quote records,
// built as simbroker's push server builds them from its moving market, go through the
// quote cache and TRCPriceGrid's GUI hand-over into six full price pages; beside it, a raw
// loop copies the same records into a flat array and a raw loopback socket reads them. Reported: quotes per second of both
// (medians of interleaved repetitions, and their ratio), and the push-to-model latency
// (p50, p99) with quotes paced at 5 000 per second, repaints flushed as the GUI would.
// Run from a Release build: build-rel/bench/pricegrid_bench [seconds of paced run].

#include "PushRecordBuilder.h"
#include "SimConfig.h"
#include "SimMarket.h"

#include "comm/uHqCache.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/grid/TGridModel.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRowsPerPage = 250;
constexpr int kRecordCount = 200000;
// An odd number, so median() returns a real middle run: index 7 / 2 = 3 of the sorted seven.
constexpr int kRepetitions = 7;

// The second field of statm is the resident set in pages; the factor 4 takes a page as 4 KiB. Both
// counts start at 0, so an unreadable file yields 0.
long rssKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// The default market with every contract repeated under other delivery months, so that
// each exchange fills a page of kRowsPerPage rows.
sim::SimConfig fullMarket() {
    sim::SimConfig config = sim::SimConfig::loadDefault();
    const std::vector<sim::SimContract> base = config.contracts;
    std::vector<sim::SimContract> all;
    for (const QString exchange : {"F1", "F2", "F3", "F4"}) {
        std::vector<sim::SimContract> ofExchange;
        for (const auto& c : base)
            if (c.exchange == exchange)
                ofExchange.push_back(c);
        for (int i = 0; i < kRowsPerPage; ++i) {
            sim::SimContract c = ofExchange[std::size_t(i) % ofExchange.size()];
            // The first pass through an exchange's contracts keeps their codes; later passes
            // append the row index, which keeps repeats distinct. With 12 contracts, row 12 is
            // contract 0 again with "X12" appended, and row 25 is contract 1 with "X25".
            if (i >= int(ofExchange.size()))
                c.code += QStringLiteral("X%1").arg(i);
            all.push_back(c);
        }
    }
    config.contracts = all;
    return config;
}

struct Recorded {
    std::vector<QByteArray> quotes;
    std::vector<std::pair<QString, QString>> pageCodes[5];
    std::vector<std::pair<QString, QString>> combinations;
};

// Ticks the simulated market until enough quotes have moved, then derives the page lists from the
// same configuration, so the recorded codes and the loaded rows belong together. All of this is
// done before any timing starts.
Recorded record(const sim::SimConfig& config) {
    Recorded r;
    sim::SimMarket market(config, config.server.seed, 500, 1);
    market.start(0);
    qint64 now = 0;
    while (int(r.quotes.size()) < kRecordCount) {
        now += 500;
        const sim::SimTickResult moved = market.tick(now);
        for (const QString& code : moved.quotes) {
            const THqRecord rec = sim::makeHqRecord(*market.quote(code));
            // QByteArray copies the bytes here, so the record may go out of scope at the end of
            // the iteration.
            r.quotes.emplace_back(reinterpret_cast<const char*>(&rec), int(sizeof rec));
        }
    }
    // One tick can move several contracts and overshoot the target; the surplus is cut so that
    // every pass handles exactly kRecordCount quotes.
    r.quotes.resize(kRecordCount);
    for (const auto& c : config.contracts) {
        // The digit after the first letter is the page: "F3" goes to page 3. Page 0 stays free for
        // the mixed list below.
        const int page = c.exchange.mid(1).toInt();
        r.pageCodes[page].emplace_back(c.code, c.name);
        // Takes the 1st, 5th, 9th and so on of each exchange. With 250 rows that is 63 per
        // exchange; the cap stops the fourth at 61, for 63 + 63 + 63 + 61 = 250.
        if (r.pageCodes[0].size() < std::size_t(kRowsPerPage) && r.pageCodes[page].size() % 4 == 1)
            r.pageCodes[0].emplace_back(c.code, c.name);
    }
    for (const auto& k : config.combinations)
        r.combinations.emplace_back(k.code, k.exchange);
    return r;
}

struct Pipeline {
    // Declared before grid, which is constructed with its address; members are built in
    // declaration order.
    THqCache cache;
    TRCPriceGrid grid{&cache};
    TGridModel pages[6] = {TGridModel("AdvGridPrice_Select"), TGridModel("AdvGridPrice_ZZ"),
                           TGridModel("AdvGridPrice_DL"),     TGridModel("AdvGridPrice_SH"),
                           TGridModel("AdvGridPrice_ZJ"),     TGridModel("AdvGridPrice_Arbit")};
    explicit Pipeline(const Recorded& r) {
        for (int p = 0; p < 6; ++p)
            grid.SetGrid(p, &pages[p]);
        for (int p = 0; p < 5; ++p)
            grid.LoadCodes(pages[p], p, r.pageCodes[p]);
        grid.LoadCodes(pages[5], 5, r.combinations);
        grid.UseHQFlash = true; // the costlier setting: every changed cell is stamped
    }
    bool withCache = true;
    // Takes one record down the measured path. Decoding with readHqRecord belongs to the cache
    // step, so a run with withCache off saves the decoding as well as the store; the grid is
    // handed the raw bytes either way.
    void push(const QByteArray& bytes) {
        if (withCache)
            cache.StoreQuote(readHqRecord(bytes));
        grid.HandOverQuote(bytes);
    }
};

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Takes a copy, so the caller's run order survives the sort. The vector must not be empty; an even
// count gives the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Sorts the caller's vector in place, and main relies on that to read the maximum from back(). For
// 50 000 samples p = 0.99 picks index 49 500; the min keeps p = 1 inside the range. The vector
// must not be empty.
double percentile(std::vector<double>& v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Every page in turn is the one shown; repaints are flushed every 100 quotes.
double projectRate(Pipeline& pipe, const Recorded& r) {
    const auto start = Clock::now();
    for (std::size_t i = 0; i < r.quotes.size(); ++i) {
        // 200 000 quotes make ten stretches of 20 000, so pages 0 to 4 are each active twice. Page
        // 5 is loaded but not activated here.
        if (i % 20000 == 0)
            pipe.grid.SetActivePage(int(i / 20000) % 5);
        pipe.push(r.quotes[i]);
        if (i % 100 == 99)
            QCoreApplication::processEvents();
    }
    // Drains what is still queued inside the timed span, so that work left by the last quotes
    // counts towards the rate.
    QCoreApplication::processEvents();
    return double(r.quotes.size()) / seconds(Clock::now() - start);
}

double rawRate(const Recorded& r, std::vector<THqRecord>& flat) {
    const auto start = Clock::now();
    for (std::size_t i = 0; i < r.quotes.size(); ++i)
        std::memcpy(&flat[i % flat.size()], r.quotes[i].constData(), sizeof(THqRecord));
    // The rate is fixed before the volatile read below, which therefore costs the measurement
    // nothing.
    const double rate = double(r.quotes.size()) / seconds(Clock::now() - start);
    // Keep the copies observable so the loop is not optimised away.
    volatile double sink = flat[std::size_t(r.quotes.size() * 7) % flat.size()].CurrentPrice;
    (void)sink;
    return rate;
}

// The same records written by a thread into a loopback TCP connection (127.0.0.1 only) and
// read back into the flat array: what a raw socket reader achieves, for the pipeline goal.
double rawSocketRate(const Recorded& r, std::vector<THqRecord>& flat) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one; getsockname then writes it back into addr
    // for the connect.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    const int writer = ::socket(AF_INET, SOCK_STREAM, 0);
    // Connecting before accept works on a single thread because the kernel completes the
    // connection into the listen backlog.
    if (::connect(writer, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return 0;
    const int reader = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    // Writing needs its own thread: the recording is 200 000 * 308 = 61.6 MB, and a blocking send
    // would stall once the socket buffers filled with nobody reading.
    std::thread sender([&] {
        std::vector<char> chunk;
        chunk.reserve(64 * sizeof(THqRecord));
        for (std::size_t i = 0; i < r.quotes.size(); ++i) {
            chunk.insert(chunk.end(), r.quotes[i].constData(), r.quotes[i].constData() + sizeof(THqRecord));
            // A chunk goes out at 64 records, 19 712 bytes; the second test sends the shorter
            // remainder when the count is not a multiple of 64.
            if (chunk.size() == chunk.capacity() || i + 1 == r.quotes.size()) {
                // send may accept part of the chunk, so the loop resumes at the first unsent byte.
                for (std::size_t sent = 0; sent < chunk.size();) {
                    const ssize_t n = ::send(writer, chunk.data() + sent, chunk.size() - sent, 0);
                    if (n <= 0)
                        return;
                    sent += std::size_t(n);
                }
                chunk.clear();
            }
        }
        ::shutdown(writer, SHUT_WR);
    });
    std::vector<char> buffer(1 << 16);
    std::size_t have = 0, records = 0;
    const auto start = Clock::now();
    for (;;) {
        // New bytes are appended behind the incomplete record kept from the last pass. The
        // sender's shutdown makes recv return 0 once everything has been read, which ends the
        // loop.
        const ssize_t n = ::recv(reader, buffer.data() + have, buffer.size() - have, 0);
        if (n <= 0)
            break;
        have += std::size_t(n);
        std::size_t at = 0;
        for (; have - at >= sizeof(THqRecord); at += sizeof(THqRecord))
            std::memcpy(&flat[records++ % flat.size()], buffer.data() + at, sizeof(THqRecord));
        // TCP keeps no record boundaries. A full buffer of 65 536 bytes holds 212 records and 240
        // bytes of the next; that tail moves to the front, and being shorter than one record it
        // always leaves room to receive.
        std::memmove(buffer.data(), buffer.data() + at, have - at);
        have -= at;
    }
    const double rate = double(records) / seconds(Clock::now() - start);
    // The thread uses the writer socket and locals of this function by reference, so it must end
    // before the sockets are closed.
    sender.join();
    ::close(reader);
    ::close(writer);
    return rate;
}

// All times are in microseconds. Latency minus service is the time a quote waited behind earlier
// work, such as a flush.
struct Paced {
    std::vector<double> latencies; // from the quote's due time to its row written
    std::vector<double> service;   // the hand-over alone
    double longestFlush = 0;       // the longest pass of the event loop (repaints)
};

template <class Push> Paced pacedLatencies(const Recorded& r, int perSecond, double runSeconds, Push push) {
    const int count = int(perSecond * runSeconds);
    Paced paced;
    std::vector<double>& latencies = paced.latencies;
    paced.service.reserve(std::size_t(count));
    latencies.reserve(std::size_t(count));
    const auto interval = std::chrono::nanoseconds(1000000000LL / perSecond);
    const auto start = Clock::now();
    auto nextFlush = start + std::chrono::milliseconds(20);
    for (int i = 0; i < count; ++i) {
        // Due times follow the fixed schedule, not the previous quote, so a stall shows up in the
        // latencies. At 5 000 per second the spacing is 200 µs, and a 1 ms flush makes several
        // following quotes late.
        const auto due = start + interval * i;
        // Spins instead of sleeping, as a sleep would add its wake-up delay to the latency.
        while (Clock::now() < due) {
        }
        const auto begin = Clock::now();
        push(r.quotes[std::size_t(i) % r.quotes.size()]);
        const auto end = Clock::now();
        latencies.push_back(std::chrono::duration<double, std::micro>(end - due).count());
        paced.service.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
        // The flush runs after the quote's times are taken, so it delays later quotes but is not
        // charged to this one.
        if (end >= nextFlush) {
            QCoreApplication::processEvents();
            paced.longestFlush = std::max(paced.longestFlush,
                                          std::chrono::duration<double, std::micro>(Clock::now() - end).count());
            nextFlush += std::chrono::milliseconds(20);
        }
    }
    return paced;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that atof cannot read gives 0, which is raised to the minimum of one second.
    const double pacedSeconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;

    const sim::SimConfig config = fullMarket();
    const Recorded recorded = record(config);
    Pipeline pipe(recorded);
    std::vector<THqRecord> flat(5 * kRowsPerPage);
    std::printf("pages: %d rows on pages 0..4, %zu combinations; %zu recorded quotes of %zu bytes\n",
                kRowsPerPage, recorded.combinations.size(), recorded.quotes.size(), sizeof(THqRecord));

    const long rssBefore = rssKiB();
    std::vector<double> project, gridOnly, raw, socketRaw, ratios, socketRatios;
    // Running all variants within each repetition spreads slow changes in machine load over them,
    // and each ratio compares neighbouring runs.
    for (int rep = 0; rep < kRepetitions; ++rep) {
        raw.push_back(rawRate(recorded, flat));
        socketRaw.push_back(rawSocketRate(recorded, flat));
        pipe.withCache = true;
        project.push_back(projectRate(pipe, recorded));
        pipe.withCache = false;
        gridOnly.push_back(projectRate(pipe, recorded));
        // Needed after the last repetition too: the paced run below must go through the cache.
        pipe.withCache = true;
        ratios.push_back(project.back() / raw.back());
        socketRatios.push_back(project.back() / socketRaw.back());
    }
    std::printf("throughput (median of %d interleaved runs):\n", kRepetitions);
    std::printf("  raw copy into a flat array : %12.0f quotes/s\n", median(raw));
    std::printf("  quote cache + price grid   : %12.0f quotes/s\n", median(project));
    std::printf("  price grid hand-over alone : %12.0f quotes/s\n", median(gridOnly));
    std::printf("  raw loopback socket reader : %12.0f quotes/s\n", median(socketRaw));
    std::printf("  ratio project / raw copy   : %12.4f (median of per-run ratios)\n", median(ratios));
    std::printf("  ratio project / raw socket : %12.4f (median of per-run ratios)\n", median(socketRatios));

    // The throughput runs end with page 4 active (9 % 5), so the page is set again for the paced
    // run.
    pipe.grid.SetActivePage(0);
    auto projectLat = pacedLatencies(recorded, 5000, pacedSeconds, [&](const QByteArray& q) { pipe.push(q); });
    std::size_t slot = 0;
    // The plain copy goes through the same pacing and event-loop passes, which shows how much of
    // the latency comes from the harness itself.
    auto rawLat = pacedLatencies(recorded, 5000, pacedSeconds, [&](const QByteArray& q) {
        std::memcpy(&flat[slot++ % flat.size()], q.constData(), sizeof(THqRecord));
    });
    std::printf("push-to-model latency at 5000 quotes/s over %.0f s (microseconds):\n", pacedSeconds);
    for (auto* run : {&rawLat, &projectLat}) {
        const double p50 = percentile(run->latencies, 0.5), p99 = percentile(run->latencies, 0.99);
        const double s50 = percentile(run->service, 0.5), s99 = percentile(run->service, 0.99);
        std::printf("  %-10s p50 %8.2f  p99 %8.2f  max %8.2f | hand-over alone p50 %6.2f p99 %6.2f | "
                    "longest event-loop pass %8.2f\n",
                    run == &rawLat ? "raw copy" : "price grid", p50, p99, run->latencies.back(), s50, s99,
                    run->longestFlush);
    }
    // Both paced results are still alive, so their sample vectors count in this figure.
    const long rssAfter = rssKiB();
    std::printf("resident memory: %ld KiB before the runs, %ld KiB after (%zu quotes written)\n", rssBefore, rssAfter,
                std::size_t(kRepetitions) * recorded.quotes.size() + std::size_t(5000 * pacedSeconds));
    return 0;
}
