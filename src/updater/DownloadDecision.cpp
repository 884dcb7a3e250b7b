/*
 * Decides whether a listed file is fetched, by setting the list entry against facts read from disk
 * beforehand. gatherFacts needs a name that has already passed ConfinedZzipName and turns it into
 * a DiskFacts; decideDownload then compares without touching the disk, and decisionLogText words
 * the result. A fact left unset matches nothing, so a missing or unreadable file moves the
 * decision on towards Download.
 */
#include "DownloadDecision.h"

#include "foundation/uSDK.h"

#include <QFileInfo>

namespace updrift {

// The first test that holds wins, so a refused name stays refused even when an installed version
// or a size would match.
Decision decideDownload(const TUpdate& entry, const QString& clientExe, const DiskFacts& facts) {
    if (!ConfinedZzipName(entry.FileName) || facts.throughLink)
        return Decision::Refused;
    if (IsOtherClientEdition(entry.FileName, clientExe))
        return Decision::OtherEdition;
    if (facts.installedVersion && *facts.installedVersion == entry.Ver)
        return Decision::AlreadyInstalled;
    if (facts.preparedVersion && *facts.preparedVersion == entry.Ver)
        return Decision::AlreadyPrepared;
    // A listed size that is no number never counts as downloaded. With 400 of 1000 listed bytes on
    // disk the sizes differ and the answer is Download.
    const std::optional<qint64> size = ListedSize(entry.Size);
    if (facts.zzipSize && size && *facts.zzipSize == *size)
        return Decision::AlreadyDownloaded;
    return Decision::Download;
}

QString decisionLogText(Decision decision) {
    switch (decision) {
    case Decision::Refused:
        return QStringLiteral(":文件名超出升级目录,拒绝下载.");
    case Decision::OtherEdition:
        return QStringLiteral(":客户端类型不同,取消下载.");
    case Decision::AlreadyInstalled:
        return QStringLiteral(":已升级,取消下载.");
    case Decision::AlreadyPrepared:
        return QStringLiteral(":已准备好,取消下载.");
    case Decision::AlreadyDownloaded:
        return QStringLiteral(":下载完毕,取消下载.");
    case Decision::Download:
        return QStringLiteral(":开始下载.");
    }
    return {};
}

bool isProgramFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString suffix = info.suffix();
    return suffix.isEmpty() || suffix.compare(QStringLiteral("so"), Qt::CaseInsensitive) == 0;
}

DiskFacts gatherFacts(const QString& confinedName, const FolderLayout& folders) {
    DiskFacts facts;
    const QString plain = WithoutZzip(confinedName);
    const QString installed = folders.appFolder + plain;
    const QString prepared = folders.downloadFolder + plain;
    if (isProgramFile(installed))
        facts.installedVersion = TToolKit::GetFileVersion(installed);
    if (isProgramFile(prepared))
        facts.preparedVersion = TToolKit::GetFileVersion(prepared);
    // A link below the download folder would carry the download, or its inflated file, to
    // wherever it points.
    QString path = folders.downloadFolder;
    // For "a/b.Zzip" this tests "a", then "a/b.Zzip" together with its inflated name "a/b", and
    // stops at the first link found.
    const QStringList segments = confinedName.split(u'/');
    for (qsizetype i = 0; i < segments.size() && !facts.throughLink; ++i) {
        path += segments[i];
        facts.throughLink = QFileInfo(path).isSymLink() ||
                            (i + 1 == segments.size() && QFileInfo(WithoutZzip(path)).isSymLink());
        path += u'/';
    }
    const QFileInfo zzip(folders.downloadFolder + confinedName);
    if (zzip.isFile())
        facts.zzipSize = zzip.size();
    return facts;
}

} // namespace updrift
