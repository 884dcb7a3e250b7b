/*
 * Turns one line of text into calls on the server and answers with one line. The word count, the
 * channel and the verb are checked in that order, and an error returns before the server is
 * touched.
 */
#include "ControlCommands.h"

#include "SimBrokerServer.h"

#include <QStringList>

namespace sim {

QString ControlCommands::run(const QString& line) {
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString command = words.join(QLatin1Char(' '));
    if (words.size() != 2)
        return QStringLiteral("error a command is a verb and a channel: ") + command;
    Channel channel;
    if (words[1] == QLatin1String("trade"))
        channel = Channel::Trade;
    else if (words[1] == QLatin1String("push"))
        channel = Channel::Push;
    else
        return QStringLiteral("error no channel named ") + words[1];

    if (words[0] == QLatin1String("drop")) {
        server_.dropConnections(channel);
    } else if (words[0] == QLatin1String("refuse")) {
        // Refusing comes first: if the cut came first, a client that reconnects at once could get
        // in before the refusal is set.
        server_.setRefuseConnections(channel, true);
        server_.dropConnections(channel);
    } else if (words[0] == QLatin1String("accept")) {
        server_.setRefuseConnections(channel, false);
    } else {
        return QStringLiteral("error no command named ") + words[0];
    }
    return QStringLiteral("ok ") + command;
}

} // namespace sim
