// The client's start-up, measured as a user meets it.
//
// 1. Process start to the login dialog shown: the client program started in a fresh program
//    folder under the offscreen platform, timed until it reports the dialog on standard
//    output, beside the baseline of a bare Qt Widgets program (startup_baseline) that shows
//    one dialog and reports it the same way, and beside starting and ending /bin/true for
//    scale; interleaved repetitions (the order turns each time), medians and the ratio of the
//    client's median to the baseline's.
// 2. Resident memory after a login with every price page filled: the real main window in
//    this process, at the size of a full-HD screen, logs in against simbroker (a child
//    process on loopback) started with bench/market/bench-simbroker.ini, whose 80 contracts
//    and 80 combinations per exchange fill each page past what the window shows; the watch
//    list takes 80 contracts from the four exchanges, the combination page 80 combinations;
//    each page is shown in turn, so its visible rows are subscribed and take live quotes.
//    VmRSS before the window and after, with each page's rows beside the rows it shows.
//
// Usage: startup_bench [repetitions]   (QT_QPA_PLATFORM=offscreen is set when unset)

#include "LoginDialogDriver.h"
#include "SimConfig.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/IniFile.h"
#include "platform/grid/TGridModel.h"
#include "ufrmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

// Rows loaded into the watch list and the combination page: as many as an exchange page
// gets from the bench configuration, more than the window shows.
constexpr std::size_t kPageRows = 80;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

long residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// ms from start to the program's exit.
double timeTrue() {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("/bin/true"), {});
    p.waitForFinished(5000);
    return t.nsecsElapsed() / 1e6;
}

// ms from starting `program` in `folder` to the line `shown` on its standard output; -1 when
// it did not come. Client and baseline run under the same environment.
double timeUntilShown(const QString& program, const QString& folder, const QByteArray& shown) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QM_REPORT_STARTUP"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    double ms = -1;
    QByteArray out;
    while (t.elapsed() < 10000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(50);
        out += p.readAllStandardOutput();
        if (out.contains(shown)) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    p.kill();
    p.waitForFinished(5000);
    return ms;
}

bool copyProgram(const QString& folder) {
    for (const char* f : {"Quillmark", "Default.ini"}) {
        const QString to = folder + QLatin1Char('/') + QLatin1String(f);
        if (!QFile::copy(QStringLiteral(QM_BIN_DIR "/") + QLatin1String(f), to))
            return false;
    }
    return QFile::setPermissions(folder + QStringLiteral("/Quillmark"),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

int measureStart(int repetitions) {
    QTemporaryDir folder;
    if (!copyProgram(folder.path())) {
        std::fprintf(stderr, "startup_bench: cannot copy the client from %s\n", QM_BIN_DIR);
        return 1;
    }
    const QString client = folder.path() + QStringLiteral("/Quillmark");
    const QString baseline = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_baseline");
    // The first starts make Log and Client.ini and bring both programs' libraries into the
    // page cache, so that neither pays a cold start the other does not.
    timeUntilShown(client, folder.path(), "login dialog shown");
    if (timeUntilShown(baseline, folder.path(), "dialog shown") < 0) {
        std::fprintf(stderr, "startup_bench: the baseline %s showed no dialog\n", qPrintable(baseline));
        return 1;
    }
    std::vector<double> bare, dialog, started;
    for (int i = 0; i < repetitions; ++i) {
        double c = -1, d = -1;
        if (i % 2 == 0) {
            d = timeUntilShown(baseline, folder.path(), "dialog shown");
            c = timeUntilShown(client, folder.path(), "login dialog shown");
        } else {
            c = timeUntilShown(client, folder.path(), "login dialog shown");
            d = timeUntilShown(baseline, folder.path(), "dialog shown");
        }
        if (c < 0 || d < 0) {
            std::fprintf(stderr, "startup_bench: the %s showed no dialog\n", c < 0 ? "client" : "baseline");
            return 1;
        }
        bare.push_back(timeTrue());
        started.push_back(c);
        dialog.push_back(d);
    }
    const double b = median(bare), c = median(started), d = median(dialog);
    std::printf(
        "start to login dialog: median %.1f ms over %d runs; bare Qt Widgets dialog %.1f ms, ratio %.2f "
        "(bare process start %.2f ms)\n",
        c, repetitions, d, d > 0 ? c / d : 0.0, b);
    return 0;
}

int measureMemory() {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir folder;
    QProcess sim;
    sim.start(QStringLiteral(QM_BIN_DIR "/simbroker"),
              {QStringLiteral("--config"), QString::fromUtf8(QM_BENCH_MARKET), QStringLiteral("--quote-rate"),
               QStringLiteral("400")});
    QString site;
    QElapsedTimer wait;
    wait.start();
    QByteArray ports;
    while (site.isEmpty() && wait.elapsed() < 10000 && sim.state() != QProcess::NotRunning) {
        sim.waitForReadyRead(100);
        ports += sim.readAllStandardOutput();
        for (const QByteArray& line : ports.split('\n'))
            if (line.startsWith("site "))
                site = QString::fromLatin1(line.mid(5).trimmed());
    }
    if (site.isEmpty()) {
        std::fprintf(stderr, "startup_bench: simbroker did not start\n");
        return 1;
    }
    IniFile ini(folder.path() + QStringLiteral("/Client.ini"));
    ini.writeInteger("LoginServer", "Count", 1);
    ini.writeString("LoginServer", "Server1", QStringLiteral("模拟站点;127.0.0.1;") + site);
    QFile::copy(QStringLiteral(QM_BIN_DIR "/Default.ini"), folder.path() + QStringLiteral("/Default.ini"));

    const long before = residentKiB();
    int rc = 0;
    {
        ScriptedPromptService prompts;
        ScriptedDialogRunner dialogs;
        TMainWindowOptions options;
        options.ProgramFolder = folder.path();
        options.TrayWanted = false;
        TfrmMain window(options);
        dialogs.expect(QStringLiteral("frmLogin"), [](QDialog& d) {
            auto& dialog = static_cast<TfrmLogin&>(d);
            logintest::typeLogin(dialog, QStringLiteral("80001"), QStringLiteral("111111"));
            logintest::pressLogin(dialog);
        });
        if (!window.RunLogin() ||
            !pumpUntil([&] { return window.Steps().Remaining().isEmpty(); }, 15000) ||
            !pumpUntil([&] { return window.Frame().PriceGrids[1]->RowCount() > 2; }, 10000)) {
            std::fprintf(stderr, "startup_bench: the login did not complete\n");
            rc = 1;
        } else {
            QString error;
            const auto config = sim::SimConfig::load(QString::fromUtf8(QM_BENCH_MARKET), &error);
            if (!config)
                qFatal("startup_bench: %s", qPrintable(error));
            // The watch list takes the exchanges' contracts in turn, as a trader picks them.
            std::array<std::vector<std::pair<QString, QString>>, 4> byExchange;
            for (const auto& c : config->contracts)
                byExchange[std::size_t(c.exchange.mid(1).toInt() - 1) % 4].emplace_back(c.code, c.name);
            std::vector<std::pair<QString, QString>> watched, combinations;
            for (std::size_t i = 0; watched.size() < kPageRows; ++i) {
                bool any = false;
                for (const auto& list : byExchange)
                    if (i < list.size() && watched.size() < kPageRows) {
                        watched.push_back(list[i]);
                        any = true;
                    }
                if (!any)
                    break;
            }
            for (const auto& c : config->combinations)
                if (combinations.size() < kPageRows)
                    combinations.emplace_back(c.code, c.exchange);
            window.PriceGridLogic().LoadCodes(*window.Frame().PriceGrids[0], 0, watched);
            window.PriceGridLogic().LoadCodes(*window.Frame().PriceGrids[5], 5, combinations);
            window.resize(1920, 1080);
            std::array<int, 6> shown{};
            for (int page = 0; page < 6; ++page) {
                window.Frame().pcPrice->setTabVisible(page, true);
                window.Frame().pcPrice->setCurrentIndex(page);
                pumpUntil([] { return false; }, 1000);
                shown[std::size_t(page)] = window.Frame().PriceGrids[page]->VisibleRowCount();
            }
            const long after = residentKiB();
            int rows = 0;
            bool tooFew = false;
            QString perPage;
            for (int page = 0; page < 6; ++page) {
                const int n = window.Frame().PriceGrids[page]->RowCount() - 1;
                rows += n;
                tooFew = tooFew || n < shown[std::size_t(page)];
                perPage += QStringLiteral(" %1/%2").arg(n).arg(shown[std::size_t(page)]);
            }
            std::printf("resident memory: %.1f MB before the window, %.1f MB after a login with six price pages "
                        "(%d rows) and live quotes\n",
                        before / 1024.0, after / 1024.0, rows);
            std::printf("rows per page / rows the 1920x1080 window shows, pages 0-5:%s\n",
                        qPrintable(perPage));
            if (tooFew)
                std::printf(
                    "a page holds fewer rows than the window shows: give the configuration more contracts\n");
        }
        window.close();
    }
    sim.terminate();
    sim.waitForFinished(5000);
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    if (const int rc = measureStart(repetitions))
        return rc;
    return measureMemory();
}
