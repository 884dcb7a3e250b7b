/*
 * Turns two list formats into TUpdate records and holds the rules for the names and sizes in them.
 * ParseUpdateList cuts out the block, reads its count and looks up each entry's fields in an index
 * of numbered tags, while ParseServiceList splits the text at its separators. Neither judges a
 * file name or an entry's size: a name must pass ConfinedZzipName before it serves as a path, and
 * a size goes through ListedSize before it serves as a number.
 */
#include "UpdateList.h"

#include "platform/Gbk.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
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

// The numbered tags of a block, indexed in one pass: a hostile list with many entries must
// not cost a search of the whole block per entry.
class NumberedTags {
public:
    explicit NumberedTags(const QString& block) : block_(block) {
        static const QRegularExpression tag(QStringLiteral("<(/?)(FileName|Ver|Size|Url)([0-9]+)>"));
        // Matches come from left to right, so each list in closes_ is in ascending order, which
        // the binary search in value() relies on.
        for (auto it = tag.globalMatch(block); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // The digits are kept as written: "<Ver3>" is stored under "Ver#3", but "<Ver03>"
            // under "Ver#03", which value() never asks for.
            const QString key = m.captured(2) + u'#' + m.captured(3);
            if (m.capturedLength(1) != 0)
                closes_[key].append(m.capturedStart(0));
            else if (!opens_.contains(key))
                opens_.insert(key, m.capturedEnd(0)); // the first one counts
        }
    }

    // The text between the first opening tag and the first closing tag after it.
    QString value(const QString& tag, int i) const {
        const QString key = tag + u'#' + QString::number(i);
        const auto open = opens_.constFind(key);
        if (open == opens_.cend())
            return {};
        const QList<qsizetype> closes = closes_.value(key);
        // With an opening tag that ends at 10 and closing tags at 4 and 25, the one at 4 is passed
        // over and the value is the 15 characters from 10.
        const auto close = std::lower_bound(closes.cbegin(), closes.cend(), *open);
        return close == closes.cend() ? QString() : block_.mid(*open, *close - *open);
    }

private:
    // A reference, not a copy: the block must outlive this object.
    const QString& block_;
    QHash<QString, qsizetype> opens_;
    QHash<QString, QList<qsizetype>> closes_;
};

// Cut to at most maxBytes GBK bytes, as the fixed fields of the list record hold them.
QString cutText(const QString& text, int maxBytes) {
    return gbk::decode(gbk::encodeCut(text, maxBytes));
}

} // namespace

std::optional<qint64> ListedSize(const QString& size) {
    const QByteArray digits = size.trimmed().toLatin1();
    qint64 value = 0;
    // The number must use up the whole trimmed text: " 120 " gives 120, while "12a", "+5" and a
    // value too large for qint64 give nullopt.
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
    const NumberedTags tags(block);
    QList<TUpdate> list;
    // Each number up to the count yields a record, even when its tags are missing; its fields are
    // then empty. The bound on the count above therefore also limits how long this list can grow.
    for (int i = 1; i <= *count; ++i) {
        TUpdate entry;
        entry.FileName = cutText(tags.value(QStringLiteral("FileName"), i).trimmed(), kMaxFileNameLength);
        entry.Ver = tags.value(QStringLiteral("Ver"), i);
        entry.Size = tags.value(QStringLiteral("Size"), i);
        entry.Url = cutText(tags.value(QStringLiteral("Url"), i), kMaxUrlLength);
        list.append(entry);
    }
    return list;
}

QList<TUpdate> ParseServiceList(const QString& text) {
    QList<TUpdate> list;
    QStringList entries = text.split(u'#');
    // split returns at least one element even for empty text, so there is always one to remove.
    // "a&1&20#b" leaves only "a&1&20".
    entries.removeLast(); // what follows the last "#"
    for (const QString& raw : entries) {
        if (raw.isEmpty())
            continue;
        // value() gives an empty string for a field that is not there, so a short entry such as
        // "a&1" is still listed, with an empty Size.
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
    // This cut counts characters, not GBK bytes as cutText does.
    return url.left(kMaxUrlLength);
}

QString ClientProgramName(const QString& clientExe) {
    // Backslashes become slashes first, so that a path written with either separator yields its
    // last part.
    return QFileInfo(QString(clientExe).replace(u'\\', u'/')).fileName();
}

bool IsOtherClientEdition(const QString& fileName, const QString& clientExe) {
    const QString name = WithoutZzip(fileName).toLower();
    const QString base = name.mid(name.lastIndexOf(u'/') + 1);
    return base.endsWith(QStringLiteral("quillmark")) && name != ClientProgramName(clientExe).toLower();
}

std::optional<QString> ConfinedZzipName(const QString& fileName) {
    QString name = fileName;
    // Done before the tests below, so that "\x.Zzip" is seen as absolute and "..\x.Zzip" as
    // holding a ".." segment.
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':'))
        return std::nullopt;
    if (!name.endsWith(kZzip, Qt::CaseInsensitive) || name.size() == kZzip.size())
        return std::nullopt;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    QStringList kept;
    // Empty and "." segments are dropped, so "./bin//x.Zzip" becomes "bin/x.Zzip". A ".." is
    // refused outright and not resolved, even in "a/../x.Zzip", which would stay inside.
    for (const QString& segment : name.split(u'/')) {
        if (segment == u"..")
            return std::nullopt;
        if (!segment.isEmpty() && segment != u".")
            kept.append(segment);
    }
    // "bin/.Zzip" passes the length test above, but its inflated name would be empty.
    if (kept.isEmpty() || kept.last().compare(kZzip, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return kept.join(u'/');
}

QString WithoutZzip(const QString& fileName) {
    return fileName.endsWith(kZzip, Qt::CaseInsensitive) ? fileName.left(fileName.size() - kZzip.size())
                                                         : fileName;
}

} // namespace updrift
