/*
 * Converts a list of menu captions and shortcuts to GBK XML and back. Both directions pass through
 * UTF-8: reading converts the bytes before the parser sees them, writing converts the finished
 * text afterwards. ParseMenuHotkeys and FormatMenuHotkeys work in memory alone, and the file
 * functions only add reading and replacing the file around them. Nothing is kept between calls.
 */
#include "uMenuHotkeyFile.h"

#include "platform/Gbk.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <pugixml.hpp>
#include <sstream>

namespace {

constexpr char kRoot[] = "MenuShorCut";
constexpr char kNote[] = "请不要尝试手工修改以下内容";

// The file's text as UTF-8 for the parser: GBK unless a BOM or the declaration says UTF-8.
QByteArray toUtf8(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.mid(3);
    // Only the first 200 bytes are searched. Latin-1 maps each byte to one character, so GBK bytes
    // cannot upset the match; any declared name but utf-8, or none, leads to the GBK branch.
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([^"']*)["'])"));
    const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(bytes.left(200)));
    if (m.hasMatch() && m.captured(1).compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0)
        return bytes;
    return gbk::decode(bytes).toUtf8();
}

} // namespace

std::optional<QList<MenuHotkey>> ParseMenuHotkeys(const QByteArray& bytes) {
    const QByteArray utf8 = toUtf8(bytes);
    pugi::xml_document doc;
    // The encoding is passed explicitly because the converted text may still carry a declaration
    // naming gbk.
    if (!doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_default,
                         pugi::encoding_utf8))
        return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != kRoot)
        return std::nullopt;
    QList<MenuHotkey> entries;
    // Other child elements are skipped, and a missing attribute becomes an empty string.
    for (const pugi::xml_node e : root.children("enum")) {
        entries.append({QString::fromUtf8(e.attribute("menuname").value()),
                        QString::fromUtf8(e.attribute("hotkeys").value())});
    }
    return entries;
}

std::optional<QList<MenuHotkey>> ReadMenuHotkeyFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseMenuHotkeys(file.readAll());
}

// An entry stored with empty hotkeys gives the same answer as no entry.
QString FindMenuHotkeys(const QList<MenuHotkey>& entries, const QString& menuName) {
    for (const MenuHotkey& e : entries) {
        if (e.menuName == menuName)
            return e.hotkeys;
    }
    return {};
}

QByteArray FormatMenuHotkeys(const QList<MenuHotkey>& entries) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRoot);
    root.append_attribute("version") = "1.0";
    root.append_attribute("note") = kNote;
    for (const MenuHotkey& e : entries) {
        pugi::xml_node node = root.append_child("enum");
        node.append_attribute("menuname") = e.menuName.toUtf8().constData();
        node.append_attribute("hotkeys") = e.hotkeys.toUtf8().constData();
    }
    std::ostringstream out;
    // Without format_no_declaration pugixml would add a second declaration.
    doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string body = out.str();
    // pugixml cannot write GBK: the body is converted and the declaration is ours.
    return QByteArray("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n") +
           gbk::encode(QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size())));
}

bool WriteMenuHotkeyFile(const QString& fileName, const QList<MenuHotkey>& entries) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed write needs no check here: QSaveFile remembers it, and commit then returns false
    // and keeps the old file.
    file.write(FormatMenuHotkeys(entries));
    return file.commit();
}
