#include "UpdateList.h"

#include "platform/Gbk.h"

#include <QFileInfo>
#include <charconv>

namespace updrift {

namespace {

const QString kZzip = QStringLiteral(".Zzip");

// The text between the first opening and the first closing tag after it; empty when either
// is missing.
QString textBetween(const QString& text, const QString& open, const QString& close) {
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(close, from);
    return end < 0 ? QString() : text.mid(from, end - from);
}

QString tagValue(const QString& block, const QString& tag, int i) {
    const QString n = QString::number(i);
    return textBetween(block, u'<' + tag + n + u'>', QStringLiteral("</") + tag + n + u'>');
}

// Cut to at most maxBytes GBK bytes, as the fixed fields of the list record hold them.
QString cutText(const QString& text, int maxBytes) {
    return gbk::decode(gbk::encodeCut(text, maxBytes));
}

} // namespace

std::optional<qint64> ListedSize(const QString& size) {
    const QByteArray digits = size.trimmed().toLatin1();
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (digits.isEmpty() || ec != std::errc() || end != digits.constData() + digits.size() || value < 0)
        return std::nullopt;
    return value;
}

std::optional<QList<TUpdate>> ParseUpdateList(const QString& text) {
    const QString block = textBetween(text, QStringLiteral("[update]"), QStringLiteral("[/update]"));
    if (block.isEmpty())
        return std::nullopt;
    const std::optional<qint64> count =
        ListedSize(textBetween(block, QStringLiteral("<FileCount>"), QStringLiteral("</FileCount>")));
    // A count beyond what the block could hold is no list either.
    if (!count || *count == 0 || *count > block.size())
        return std::nullopt;
    QList<TUpdate> list;
    for (int i = 1; i <= *count; ++i) {
        TUpdate entry;
        entry.FileName =
            cutText(tagValue(block, QStringLiteral("FileName"), i).trimmed(), kMaxFileNameLength);
        entry.Ver = tagValue(block, QStringLiteral("Ver"), i);
        entry.Size = tagValue(block, QStringLiteral("Size"), i);
        entry.Url = cutText(tagValue(block, QStringLiteral("Url"), i), kMaxUrlLength);
        list.append(entry);
    }
    return list;
}

QList<TUpdate> ParseServiceList(const QString& text) {
    QList<TUpdate> list;
    QStringList entries = text.split(u'#');
    entries.removeLast(); // what follows the last "#"
    for (const QString& raw : entries) {
        if (raw.isEmpty())
            continue;
        const QStringList fields = raw.split(u'&');
        TUpdate entry;
        entry.FileName = cutText(fields.value(0), kMaxFileNameLength);
        entry.Ver = fields.value(1);
        entry.Size = fields.value(2);
        list.append(entry);
    }
    return list;
}

QString MakeListUrl(const QString& baseUrl) {
    const QString url = baseUrl.isEmpty() || baseUrl.endsWith(u'/')
                            ? baseUrl + QStringLiteral("Download/update.txt")
                            : baseUrl + QStringLiteral("/Download/update.txt");
    return url.left(kMaxUrlLength);
}

QString ClientProgramName(const QString& clientExe) {
    return QFileInfo(QString(clientExe).replace(u'\\', u'/')).fileName();
}

bool IsOtherClientEdition(const QString& fileName, const QString& clientExe) {
    const QString name = WithoutZzip(fileName).toLower();
    const QString base = name.mid(name.lastIndexOf(u'/') + 1);
    return base.endsWith(QStringLiteral("quillmark")) && name != ClientProgramName(clientExe).toLower();
}

std::optional<QString> ConfinedZzipName(const QString& fileName) {
    QString name = fileName;
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':'))
        return std::nullopt;
    if (!name.endsWith(kZzip, Qt::CaseInsensitive) || name.size() == kZzip.size())
        return std::nullopt;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    QStringList kept;
    for (const QString& segment : name.split(u'/')) {
        if (segment == u"..")
            return std::nullopt;
        if (!segment.isEmpty() && segment != u".")
            kept.append(segment);
    }
    if (kept.isEmpty() || kept.last().compare(kZzip, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return kept.join(u'/');
}

QString WithoutZzip(const QString& fileName) {
    return fileName.endsWith(kZzip, Qt::CaseInsensitive) ? fileName.left(fileName.size() - kZzip.size())
                                                         : fileName;
}

} // namespace updrift
