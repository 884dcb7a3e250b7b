/*
 * Stores parked orders as elements of a small GBK XML file, with no copy kept in memory between
 * calls. Every public operation takes the same path: drop a file of another day, load the whole
 * document, check its root, then work on the parsed tree. AddPreEntrust and changeLastEntry end by
 * writing the whole tree back, and both update operations are thin callers of changeLastEntry.
 * Entries are never removed, only given another status, which is what lets AddPreEntrust derive
 * the next id from the number of elements.
 */
#include "uPreEntrust.h"

#include "platform/Gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <pugixml.hpp>
#include <string>

namespace {

const char* const kRoot = "PreEntrust";
const char* const kEntry = "enum";

// pugixml parses and writes UTF-8; the file is GBK, so the text is converted around the
// parser and the declaration naming "gbk" is written by us.
bool loadDocument(const QString& fileName, pugi::xml_document& doc) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray utf8 = gbk::decode(file.readAll()).toUtf8();
    // load_buffer copies its input, so doc stays usable after utf8 is gone. The explicit encoding
    // overrules the "gbk" that the converted text still declares. parse_default keeps neither the
    // declaration nor XML comments, so comments added by hand disappear at the next save.
    return doc.load_buffer(utf8.constData(), std::size_t(utf8.size()), pugi::parse_default,
                           pugi::encoding_utf8);
}

// Collects the output in memory so that it can be converted as a whole. pugixml may deliver it in
// several pieces, hence the append.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// Written through a temporary file that replaces the old one only when complete, so a
// failed write never leaves a cut file that would lose the day's parked orders.
bool saveDocument(const QString& fileName, const pugi::xml_document& doc) {
    StringWriter writer;
    doc.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    QByteArray bytes("<?xml version=\"1.0\" encoding=\"gbk\"?>\n");
    bytes += gbk::encode(QString::fromUtf8(writer.text.data(), qsizetype(writer.text.size())));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Leaving without commit makes QSaveFile discard its temporary file, so the old file stays as
    // it was after a short write.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

// A missing attribute reads as an empty string, so callers cannot tell it from an empty value.
QString attributeText(const pugi::xml_node& node, const char* name) {
    return QString::fromUtf8(node.attribute(name).as_string());
}

// Changes an existing attribute in place and appends only when there is none; appending each time
// would give the element two attributes of one name, which is not well-formed XML.
void setAttribute(pugi::xml_node& node, const char* name, const QString& value) {
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        attribute = node.append_attribute(name);
    attribute.set_value(value.toUtf8().constData());
}

// The attribute names written here are the ones ReadPreEntrust and LoadPreEntrustList look up, so
// a renamed attribute must change in all of them.
void appendEntry(pugi::xml_node& root, int id, const TPreEntrustOrder& order, const QString& time) {
    pugi::xml_node entry = root.append_child(kEntry);
    setAttribute(entry, "id", QString::number(id));
    setAttribute(entry, "code", order.ContractCode.trimmed());
    setAttribute(entry, "bs", order.EntrustBS.trimmed());
    setAttribute(entry, "kp", order.FuturesDirection.trimmed());
    setAttribute(entry, "price", order.Price.trimmed());
    setAttribute(entry, "amount", order.Amount.trimmed());
    setAttribute(entry, "hedge", order.HedgeType.trimmed());
    setAttribute(entry, "time", time.trimmed());
    setAttribute(entry, "uplimitprice", order.UpLimitPrice.trimmed());
    setAttribute(entry, "downlimitprice", order.DownLimitPrice.trimmed());
    setAttribute(entry, "futures_account", order.FuturesAccount.trimmed());
    setAttribute(entry, "status", QStringLiteral("0"));
}

// Counts elements of any name but no text nodes, since stray text in the file must not push up the
// next id.
int elementChildCount(const pugi::xml_node& node) {
    int count = 0;
    for (const pugi::xml_node& child : node.children())
        if (child.type() == pugi::node_element)
            ++count;
    return count;
}

// The last entry whose id is the given one (entries are searched newest first).
pugi::xml_node findLastEntry(const pugi::xml_node& root, const QString& id) {
    const QByteArray wanted = id.toUtf8();
    for (pugi::xml_node entry = root.last_child(); entry; entry = entry.previous_sibling()) {
        if (entry.type() == pugi::node_element && std::string_view(entry.name()) == kEntry &&
            wanted == entry.attribute("id").as_string())
            return entry;
    }
    return {};
}

bool isStoreRoot(const pugi::xml_node& root) {
    return root && std::string_view(root.name()) == kRoot;
}

} // namespace

// Calling an empty std::function throws, so the default argument is replaced by the system date
// here and m_today can be called without a check.
TPreEntrustStore::TPreEntrustStore(Clock today) : m_today(std::move(today)) {
    if (!m_today)
        m_today = [] { return QDate::currentDate(); };
}

// True means that no file of another day is in the way, which includes no file at all. The dates
// are compared for equality, so a file dated in the future is stale too. Each successful save
// renews the modification date and so keeps the file current for the rest of the day.
bool TPreEntrustStore::dropStaleFile(const QString& fileName) const {
    const QFileInfo info(fileName);
    if (!info.exists() || info.lastModified().date() == m_today())
        return true;
    // A stale file that cannot be deleted must still never be read as today's.
    return QFile::remove(fileName);
}

QString TPreEntrustStore::AddPreEntrust(const QString& fileName, const TPreEntrustOrder& order,
                                        const QString& time) const {
    if (!dropStaleFile(fileName))
        return {};
    pugi::xml_document doc;
    int id = 1;
    // Checked only after dropStaleFile, so a file just deleted leads to the branch that starts a
    // new document with id 1.
    if (QFileInfo::exists(fileName)) {
        // A file that does not parse is left alone rather than replaced by a new one.
        if (!loadDocument(fileName, doc))
            return {};
        pugi::xml_node root = doc.document_element();
        if (!isStoreRoot(root))
            return {};
        // With three elements in the file the new order gets id 4, and the root's count becomes
        // "4" as well. Removing entries from the file would make this formula hand out an id
        // already in use.
        id = elementChildCount(root) + 1;
        setAttribute(root, "count", QString::number(id));
        appendEntry(root, id, order, time);
    } else {
        pugi::xml_node root = doc.append_child(kRoot);
        setAttribute(root, "version", QStringLiteral("1.0"));
        setAttribute(root, "count", QStringLiteral("1"));
        appendEntry(root, id, order, time);
    }
    if (!saveDocument(fileName, doc))
        return {};
    return QString::number(id);
}

std::optional<TPreEntrustOrder> TPreEntrustStore::ReadPreEntrust(const QString& fileName,
                                                                 const QString& id) const {
    pugi::xml_document doc;
    // The tests run from left to right, so a stale file is gone before anything is loaded.
    if (!dropStaleFile(fileName) || !QFileInfo::exists(fileName) || !loadDocument(fileName, doc))
        return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    if (!isStoreRoot(root))
        return std::nullopt;
    // The status is not looked at: an order already marked -1 is still returned, and callers that
    // care must go by the list.
    const pugi::xml_node entry = findLastEntry(root, id);
    if (!entry)
        return std::nullopt;
    TPreEntrustOrder order;
    order.ContractCode = attributeText(entry, "code");
    order.FuturesAccount = attributeText(entry, "futures_account");
    order.EntrustBS = attributeText(entry, "bs");
    order.FuturesDirection = attributeText(entry, "kp");
    order.Price = attributeText(entry, "price");
    order.Amount = attributeText(entry, "amount");
    order.HedgeType = attributeText(entry, "hedge");
    order.UpLimitPrice = attributeText(entry, "uplimitprice");
    order.DownLimitPrice = attributeText(entry, "downlimitprice");
    return order;
}

QStringList TPreEntrustStore::LoadPreEntrustList(const QString& fileName, const QString& statusFilter) const {
    QStringList lines;
    pugi::xml_document doc;
    if (!dropStaleFile(fileName) || !QFileInfo::exists(fileName) || !loadDocument(fileName, doc))
        return lines;
    const pugi::xml_node root = doc.document_element();
    if (!isStoreRoot(root))
        return lines;
    // This order fixes the position of each field in the line, so a reader that splits at ";"
    // depends on it. The two limit prices are not listed; ReadPreEntrust returns them.
    static const char* const kListed[] = {
        "id", "code", "bs", "kp", "price", "amount", "hedge", "time", "futures_account", "status"};
    for (pugi::xml_node entry = root.last_child(); entry; entry = entry.previous_sibling()) {
        if (entry.type() != pugi::node_element || std::string_view(entry.name()) != kEntry)
            continue;
        const QString status = attributeText(entry, "status");
        // The commas around the status prevent partial matches: the filter ",-1," contains "1" but
        // not ",1,", so entries with status 1 stay out.
        if (!statusFilter.isEmpty() && !statusFilter.contains(u',' + status + u','))
            continue;
        QString line;
        // A ";" inside a value (a file edited by hand) would shift every later field of the
        // line, and the grid would show another price or side than the order that is sent.
        for (const char* name : kListed)
            line += attributeText(entry, name).replace(u';', QChar(0xFF1B)) + u';';
        lines.append(line);
    }
    return lines;
}

// The callback receives a handle into doc, so what it sets is part of the tree saved next. It runs
// only once the entry is found; on every earlier return the document is not written.
bool TPreEntrustStore::changeLastEntry(const QString& fileName, const QString& id,
                                       const std::function<void(pugi::xml_node&)>& change) const {
    pugi::xml_document doc;
    if (!dropStaleFile(fileName) || !QFileInfo::exists(fileName) || !loadDocument(fileName, doc))
        return false;
    const pugi::xml_node root = doc.document_element();
    if (!isStoreRoot(root))
        return false;
    pugi::xml_node entry = findLastEntry(root, id);
    if (!entry)
        return false;
    change(entry);
    return saveDocument(fileName, doc);
}

bool TPreEntrustStore::SetPreEntrustStatus(const QString& fileName, const QString& id, int status) const {
    return changeLastEntry(fileName, id,
                           [&](pugi::xml_node& entry) { setAttribute(entry, "status", QString::number(status)); });
}

bool TPreEntrustStore::UpdatePreEntrust(const QString& fileName, const QString& id, const QString& bs,
                                        const QString& kp, const QString& price, const QString& amount) const {
    // Capturing by reference works because changeLastEntry calls the lambda before it returns and
    // does not keep it.
    return changeLastEntry(fileName, id, [&](pugi::xml_node& entry) {
        setAttribute(entry, "bs", bs.trimmed());
        setAttribute(entry, "kp", kp.trimmed());
        setAttribute(entry, "price", price.trimmed());
        setAttribute(entry, "amount", amount.trimmed());
    });
}
