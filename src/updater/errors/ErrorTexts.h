#pragma once
// The updater and Replacer speak Chinese to the user, also when the system or the network
// fails: every error they show or log gets a Chinese explanation, with the system's own
// text kept in brackets behind it for whoever has to look into it.

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QString>

namespace updrift {

// An errno value: "磁盘空间不足(No space left on device)".
QString SystemErrorText(int errnoValue);
// A system text as Qt gives it (QFile::errorString and the like carry the C library's text
// of the errno): explained when it is one we know, else under a general explanation.
QString ExplainSystemText(const QString& systemText);
// A failed network request, and the HTTP status of an answer that is no success.
QString NetworkErrorText(QNetworkReply::NetworkError code, const QString& detail);
QString HttpStatusText(int status);
// A failed socket of the update service.
QString SocketErrorText(QAbstractSocket::SocketError code, const QString& detail);

} // namespace updrift
