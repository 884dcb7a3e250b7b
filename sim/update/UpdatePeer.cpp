/*
 * Serves one folder of update files in two ways and builds the text by which a client finds
 * either. start() brings up the web server, then the service, and last parses Download/update.txt
 * and hands its entries to the service. The web server needs no such list, as it opens files below
 * the folder on request. addressFor() puts the bound ports into its answers, so it is of use after
 * start() has succeeded.
 */
#include "UpdatePeer.h"

#include "platform/Gbk.h"

#include <QFile>

namespace sim {

namespace {

// The text between the first open and the first close tag after it.
QString between(const QString& text, const QString& open, const QString& close) {
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(close, from);
    return end < 0 ? QString() : text.mid(from, end - from);
}

// The entry number is part of the tag name: "Ver" with i = 2 looks for the tag Ver2. Empty when
// the open or the close tag is missing.
QString tag(const QString& block, const QString& name, int i) {
    const QString n = QString::number(i);
    return between(block, u'<' + name + n + u'>', QStringLiteral("</") + name + n + u'>');
}

} // namespace

std::optional<QList<UpdateService::Entry>> ReadUpdateList(const QByteArray& updateTxt) {
    const QString block =
        between(gbk::decode(updateTxt), QStringLiteral("[update]"), QStringLiteral("[/update]"));
    bool ok = false;
    const int count =
        between(block, QStringLiteral("<FileCount>"), QStringLiteral("</FileCount>")).trimmed().toInt(&ok);
    // A missing block or count tag ends here as well, since its empty text fails toInt().
    if (!ok || count < 0)
        return std::nullopt;
    QList<UpdateService::Entry> entries;
    // Tags count from 1. An entry whose tags are missing is still appended, with empty texts.
    for (int i = 1; i <= count; ++i)
        entries.append(
            {tag(block, QStringLiteral("FileName"), i).trimmed(), tag(block, QStringLiteral("Ver"), i)});
    return entries;
}

UpdatePeer::UpdatePeer(QString folder)
    : folder_(std::move(folder)), web_(std::make_unique<UpdateWebServer>(folder_)),
      // The service is asked for the listed names, which lie below Download/.
      service_(std::make_unique<UpdateService>(folder_ + QStringLiteral("/Download"))) {}

UpdatePeer::~UpdatePeer() = default;

bool UpdatePeer::start(int httpPort, int servicePort, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!web_->start(httpPort))
        return fail(QStringLiteral("the update web server cannot listen on port %1").arg(httpPort));
    if (!service_->start(quint16(servicePort)))
        return fail(QStringLiteral("the update service cannot listen on port %1").arg(servicePort));
    const QString listFile = folder_ + QStringLiteral("/Download/update.txt");
    QFile file(listFile);
    if (!file.exists())
        return true; // nothing to offer, by either way
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(listFile, file.errorString()));
    const auto entries = ReadUpdateList(file.readAll());
    if (!entries)
        return fail(QStringLiteral("%1 holds no update list ([update]<FileCount>n</FileCount>...[/update])")
                        .arg(listFile));
    // Clients cannot be answered before this list is set: the service handles connections in its
    // thread's event loop, which start() does not enter.
    service_->setEntries(*entries);
    return true;
}

QString UpdatePeer::addressFor(const QString& updateType) const {
    const QString type = updateType.trimmed();
    if (type == u"2")
        return QStringLiteral("127.0.0.1 %1").arg(service_->port());
    if (type == u"3")
        return QString::number(service_->port());
    return web_->baseUrl();
}

} // namespace sim
