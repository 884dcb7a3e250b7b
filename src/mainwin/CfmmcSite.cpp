/*
 * Builds the bill site's address and decides whether it may be opened now. OpenCfmmcSite drives
 * the rest: an automatic request must first pass the daily marker, then both modes build the
 * address and hand it to the opener through the web-address check. The marker is taken before the
 * opening is tried, so the day counts as used even when the opener then fails.
 */
#include "CfmmcSite.h"

#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

QUrl CfmmcSiteAddress(const QUrl& site, const TCfmmcLogin& login) {
    QUrl address = site;
    // A query or fragment in the configured site is dropped, so neither mixes with the login
    // values.
    address.setQuery(QString());
    address.setFragment(QString());
    if (!login.Complete()) {
        address.setPath(QStringLiteral("/"));
        return address;
    }
    address.setPath(QStringLiteral("/loginByKey.do"));
    // QUrlQuery leaves "&", "+" and "=" in a value as they are; they are encoded by hand so
    // that the site reads each value whole.
    auto encoded = [](const QString& value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("companyID"), encoded(login.CompanyId));
    query.addQueryItem(QStringLiteral("userid"), encoded(login.FundAccount.trimmed()));
    query.addQueryItem(QStringLiteral("keyid"), encoded(login.KeyId));
    query.addQueryItem(QStringLiteral("passwd"), encoded(login.Token));
    // The values arrive percent-encoded, "a&b" as "a%26b", and the fully encoded form keeps those
    // sequences as they are.
    address.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return address;
}

bool IsWebAddress(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !address.host().isEmpty();
}

bool OpenWebAddress(const QUrl& address, const UrlOpener& opener) {
    return IsWebAddress(address) && opener && opener(address);
}

bool CfmmcDailyMarker::TakeToday(const QString& path, const QDateTime& now, QString* error) {
    const QFileInfo info(path);
    // Only an equal date means done: a marker dated yesterday, or ahead of now, is stamped again.
    if (info.exists() && info.lastModified().date() == now.date())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Truncating an empty file need not touch its time; the date is the marker.
    if (!file.setFileTime(now, QFileDevice::FileModificationTime)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

TCfmmcOpenResult OpenCfmmcSite(const TCfmmcOpenRequest& request, const UrlOpener& opener,
                               const std::function<void()>& queryKey, QString* error) {
    if (request.Mode == 0) {
        if (!request.AutoLogin)
            return TCfmmcOpenResult::NotDue;
        QString markerError;
        if (!CfmmcDailyMarker::TakeToday(request.MarkerPath, request.Now, &markerError)) {
            // A used day and a failed write both come back false; the empty text tells them apart.
            if (markerError.isEmpty())
                return TCfmmcOpenResult::NotDue;
            if (error)
                *error = markerError;
            return TCfmmcOpenResult::MarkerFailed;
        }
    }
    const QUrl address = CfmmcSiteAddress(request.Site, request.Login);
    // The address was built above from the incomplete login, so this click still opens the site's
    // root while the key is asked for.
    if (request.Mode == 1 && !request.Login.Complete() && queryKey)
        queryKey();
    if (!OpenWebAddress(address, opener)) {
        // The query carries the key and token, so the error text leaves it out.
        if (error)
            *error = address.toString(QUrl::RemoveQuery);
        return TCfmmcOpenResult::NotWebAddress;
    }
    return TCfmmcOpenResult::Opened;
}
