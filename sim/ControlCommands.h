#pragma once
// Commands that steer a running simbroker from outside, one a line (its standard input
// with --commands): for tests that run the real client against it as a separate process.
//
//   drop trade|push     cut every connection of the channel now (the client reconnects)
//   refuse trade|push   cut every connection of the channel and refuse new ones
//   accept trade|push   take new connections of the channel again
//
// Each command is answered by one line on standard output: "ok <command>" or
// "error <why>".

#include <QString>

namespace sim {

class SimBrokerServer;

class ControlCommands {
public:
    explicit ControlCommands(SimBrokerServer& server) : server_(server) {}

    // Runs one line; the answer line (without its newline). An empty line gives an empty answer.
    QString run(const QString& line);

private:
    SimBrokerServer& server_;
};

} // namespace sim
