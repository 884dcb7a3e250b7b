#pragma once
// The menu-shortcut file menuhotkeycfg.xml: GBK XML, root MenuShorCut (spelled so) with one
// <enum menuname="caption" hotkeys="shortcut"/> per menu item that has a shortcut, in menu
// order. Shortcuts are in QKeySequence::PortableText notation.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct MenuHotkey {
    QString menuName;
    QString hotkeys;
    friend bool operator==(const MenuHotkey&, const MenuHotkey&) = default;
};

// The entries of a file's bytes; nullopt when they are no XML or the root is another element.
std::optional<QList<MenuHotkey>> ParseMenuHotkeys(const QByteArray& bytes);
// nullopt as above, and when the file is missing or unreadable.
std::optional<QList<MenuHotkey>> ReadMenuHotkeyFile(const QString& fileName);

// The hotkeys of the first entry named menuName; empty when there is none.
QString FindMenuHotkeys(const QList<MenuHotkey>& entries, const QString& menuName);

QByteArray FormatMenuHotkeys(const QList<MenuHotkey>& entries);
// Replaces the file as a whole (written beside it, then renamed); false when it failed.
bool WriteMenuHotkeyFile(const QString& fileName, const QList<MenuHotkey>& entries);
