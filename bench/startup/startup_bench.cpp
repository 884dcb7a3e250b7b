// The client's start-up, measured as a user meets it.
//
// 1. Process start to the login dialog shown: the client program started in a fresh program
//    folder under the offscreen platform, timed until it reports the dialog on standard
//    output, beside the baseline of starting and ending /bin/true, interleaved, medians and
//    their ratio.
// 2. Resident memory after a login with six full price pages: the real main window in this
//    process logs in against simbroker (a child process on loopback), every price page gets
//    its contracts (the watch list all of them, the combination page every combination) and
//    live quotes; VmRSS before the window and after.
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
#include <cstdio>
#include <vector>

namespace {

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

// ms from start to "login dialog shown"; -1 when it did not come.
double timeClient(const QString& folder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QM_REPORT_STARTUP"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    QElapsedTimer t;
    t.start();
    p.start(folder + QStringLiteral("/Quillmark"), {});
    double ms = -1;
    QByteArray out;
    while (t.elapsed() < 10000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(50);
        out += p.readAllStandardOutput();
        if (out.contains("login dialog shown")) {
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
    timeClient(folder.path()); // the first start makes Log and Client.ini
    std::vector<double> bare, client;
    for (int i = 0; i < repetitions; ++i) {
        bare.push_back(timeTrue());
        const double ms = timeClient(folder.path());
        if (ms < 0) {
            std::fprintf(stderr, "startup_bench: the client showed no login dialog\n");
            return 1;
        }
        client.push_back(ms);
    }
    const double b = median(bare), c = median(client);
    std::printf("start to login dialog: median %.1f ms over %d runs (bare process start %.2f ms, ratio %.1f)\n", c,
                repetitions, b, b > 0 ? c / b : 0.0);
    return 0;
}

int measureMemory() {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir folder;
    QProcess sim;
    sim.start(QStringLiteral(QM_BIN_DIR "/simbroker"), {QStringLiteral("--quote-rate"), QStringLiteral("400")});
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
            const sim::SimConfig config = sim::SimConfig::loadDefault();
            std::vector<std::pair<QString, QString>> all, combinations;
            for (const auto& c : config.contracts)
                all.emplace_back(c.code, c.name);
            for (const auto& c : config.combinations)
                combinations.emplace_back(c.code, c.exchange);
            window.PriceGridLogic().LoadCodes(*window.Frame().PriceGrids[0], 0, all);
            window.PriceGridLogic().LoadCodes(*window.Frame().PriceGrids[5], 5, combinations);
            window.resize(1280, 800);
            for (int page = 0; page < 6; ++page) {
                window.Frame().pcPrice->setTabVisible(page, true);
                window.Frame().pcPrice->setCurrentIndex(page);
                pumpUntil([] { return false; }, 1000);
            }
            const long after = residentKiB();
            int rows = 0;
            for (int page = 0; page < 6; ++page)
                rows += window.Frame().PriceGrids[page]->RowCount() - 1;
            std::printf("resident memory: %.1f MB before the window, %.1f MB after a login with six price pages "
                        "(%d rows) and live quotes\n",
                        before / 1024.0, after / 1024.0, rows);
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
