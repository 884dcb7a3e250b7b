// simbroker: the simulated brokerage on 127.0.0.1. Prints the ports it listens on, one
// "name port" line each (site, trade, push), then runs until SIGINT or SIGTERM, which it
// reads from a signal descriptor the event loop watches: it stops at once, without a timer
// waking it in between. With --journal it writes every request it receives to a file; with
// --commands it takes commands (ControlCommands.h) on its standard input.

#include "ControlCommands.h"
#include "JournalFile.h"
#include "SimBrokerServer.h"
#include "UpdatePeer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <memory>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// An absent option leaves out untouched and still counts as success, so false only means a bad
// value, which has then been reported on stderr.
bool readPort(const QCommandLineParser& parser, const QString& name, std::optional<int>& out) {
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int port = parser.value(name).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        std::fprintf(stderr, "simbroker: --%s needs a port from 0 to 65535\n", qPrintable(name));
        return false;
    }
    out = port;
    return true;
}

// A positive whole number option; out keeps its value when the option is absent.
bool readPositive(const QCommandLineParser& parser, const QString& name, const char* unit, int& out) {
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    // Zero is refused here, unlike in readPort, where it asks for an ephemeral port.
    if (!ok || value <= 0) {
        std::fprintf(stderr, "simbroker: --%s needs a positive number of %s\n", qPrintable(name), unit);
        return false;
    }
    out = value;
    return true;
}

} // namespace

// Sets up in order: signal descriptor, options, configuration, server, update peer, then the
// notifiers and the event loop. Returns 2 for a bad option value or an unusable configuration or
// journal file, 1 when the signal descriptor, the server or the update peer cannot be started, and
// otherwise the event loop's result.
int main(int argc, char** argv) {
    // Blocked before any thread starts, so every thread inherits the mask and the two
    // signals only ever arrive through the descriptor.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // The -1 asks for a new descriptor. It only reports signals that are blocked; left unblocked,
    // SIGINT would end the process by its default action before the loop could shut the server
    // down.
    const int signalFd = ::signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd < 0) {
        std::perror("simbroker: signalfd");
        return 1;
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("simbroker"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated brokerage on 127.0.0.1 for tests and the demo."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("config"), QStringLiteral("Configuration file (INI, code page 936)."),
         QStringLiteral("file")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the market's random walk."), QStringLiteral("n")},
        {QStringLiteral("site-port"), QStringLiteral("Port of the site server (0: ephemeral)."),
         QStringLiteral("port")},
        {QStringLiteral("trade-port"), QStringLiteral("Port of the trade server (0: ephemeral)."),
         QStringLiteral("port")},
        {QStringLiteral("push-port"), QStringLiteral("Port of the push server (0: ephemeral)."),
         QStringLiteral("port")},
        {QStringLiteral("push-interval"),
         QStringLiteral("Milliseconds between quote pushes; the market moves at the same pace."),
         QStringLiteral("ms")},
        {QStringLiteral("quote-rate"),
         QStringLiteral("Quotes per second across all contracts, one contract after the other, "
                        "instead of the market's steps."),
         QStringLiteral("n")},
        {QStringLiteral("burst"),
         QStringLiteral("Start in burst mode (every contract moves many times per step).")},
        {QStringLiteral("update-dir"),
         QStringLiteral("Folder of update files (Download/update.txt and the .Zzip files below it) to serve "
                        "over HTTP and over the update service."),
         QStringLiteral("folder")},
        {QStringLiteral("journal"),
         QStringLiteral("Write every request received to this file, one line each, passwords masked."),
         QStringLiteral("file")},
        {QStringLiteral("commands"),
         QStringLiteral("Take commands on standard input: drop|refuse|accept trade|push.")},
    });
    // On an unknown option or --help, process() prints its message and exits the program itself,
    // so the code below only sees known options.
    parser.process(app);

    sim::SimConfig config;
    if (parser.isSet(QStringLiteral("config"))) {
        QString error;
        auto loaded = sim::SimConfig::load(parser.value(QStringLiteral("config")), &error);
        if (!loaded) {
            std::fprintf(stderr, "simbroker: %s\n", qPrintable(error));
            return 2;
        }
        config = std::move(*loaded);
    } else {
        config = sim::SimConfig::loadDefault();
    }

    sim::SimBrokerOptions options;
    if (!readPort(parser, QStringLiteral("site-port"), options.sitePort) ||
        !readPort(parser, QStringLiteral("trade-port"), options.tradePort) ||
        !readPort(parser, QStringLiteral("push-port"), options.pushPort))
        return 2;
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        // toULongLong takes the full unsigned 64-bit range; text that is no number or does not fit
        // clears ok.
        const quint64 seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok) {
            std::fprintf(stderr, "simbroker: --seed needs a whole number\n");
            return 2;
        }
        options.seed = seed;
    }
    if (!readPositive(parser, QStringLiteral("push-interval"), "milliseconds", options.pushIntervalMs) ||
        !readPositive(parser, QStringLiteral("quote-rate"), "quotes per second", options.quoteRate))
        return 2;

    // config is moved from here and must not be read afterwards; later code goes through
    // server.broker().config().
    sim::SimBrokerServer server(std::move(config), options);
    QString error;
    sim::JournalFile journal;
    if (parser.isSet(QStringLiteral("journal"))) {
        if (!journal.open(parser.value(QStringLiteral("journal")), &error)) {
            std::fprintf(stderr, "simbroker: %s\n", qPrintable(error));
            return 2;
        }
        // Set before start(), so that the first request is already journaled. The observer holds
        // journal by reference and has to be taken off before journal goes out of scope.
        server.control().setJournalObserver([&journal](const sim::JournalEntry& entry) { journal.write(entry); });
    }
    if (!server.start(&error)) {
        std::fprintf(stderr, "simbroker: cannot listen: %s\n", qPrintable(error));
        return 1;
    }
    server.setBurst(parser.isSet(QStringLiteral("burst")));

    // The ports are read back from the server rather than from options, because a requested port 0
    // only becomes a real number once the server listens.
    std::printf("site %u\ntrade %u\npush %u\n", unsigned(server.sitePort()), unsigned(server.tradePort()),
                unsigned(server.pushPort()));

    std::unique_ptr<sim::UpdatePeer> updates;
    if (parser.isSet(QStringLiteral("update-dir"))) {
        updates = std::make_unique<sim::UpdatePeer>(parser.value(QStringLiteral("update-dir")));
        // The update ports come from the configuration; the command line has no options for them.
        const sim::SimConfig& conf = server.broker().config();
        if (!updates->start(conf.ports.updateHttp, conf.ports.updateService, &error)) {
            std::fprintf(stderr, "simbroker: %s\n", qPrintable(error));
            return 1;
        }
        sim::AnnounceUpdatePeer(server, *updates);
        std::printf("update-http %d\nupdate-service %u\n", updates->web().port(),
                    unsigned(updates->service().port()));
    }
    // Standard output to a pipe is fully buffered, so without the flush a program that started
    // simbroker would wait for the port lines in vain.
    std::fflush(stdout);

    QSocketNotifier stopNotifier(signalFd, QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [signalFd] {
        signalfd_siginfo info;
        // The read takes the signal out of the descriptor, which would otherwise stay readable and
        // fire the notifier again. Its content does not matter, since both signals mean stop.
        [[maybe_unused]] const ssize_t n = ::read(signalFd, &info, sizeof info);
        QCoreApplication::quit();
    });
    sim::ControlCommands commands(server);
    std::unique_ptr<QSocketNotifier> commandNotifier;
    // Holds the bytes after the last newline between two reads, as a command may arrive in parts.
    QByteArray pendingInput;
    if (parser.isSet(QStringLiteral("commands"))) {
        commandNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(commandNotifier.get(), &QSocketNotifier::activated, &app, [&] {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // A standard input at end of file stays readable, so a notifier left enabled would
            // fire without pause and keep the loop busy.
            if (n <= 0) {
                // The steering side went away: simbroker goes on without commands.
                commandNotifier->setEnabled(false);
                return;
            }
            pendingInput.append(buffer, n);
            // One read may carry several lines or a part of one: "drop trade\nref" runs "drop
            // trade" and leaves "ref" to be completed by the next read.
            for (qsizetype end; (end = pendingInput.indexOf('\n')) >= 0;) {
                const QString answer = commands.run(QString::fromUtf8(pendingInput.left(end)));
                // Removes end + 1 bytes, the newline included; otherwise the next search would
                // find the same newline at position 0.
                pendingInput.remove(0, end + 1);
                if (!answer.isEmpty()) {
                    std::printf("%s\n", answer.toUtf8().constData());
                    std::fflush(stdout);
                }
            }
            // A line without its end never grows past a sane command's length.
            if (pendingInput.size() > 4096)
                pendingInput.clear();
        });
    }
    const int rc = app.exec();
    // Goes first, so that no command can reach a server that is stopping; its handler also refers
    // to locals of main.
    commandNotifier.reset();
    server.stop();
    // journal is declared after server and so destroyed before it; the empty observer keeps the
    // server from holding a reference to a dead journal.
    server.control().setJournalObserver({});
    ::close(signalFd);
    return rc;
}
