#pragma once
// What the program reports about the machine it runs on: the adapter address sent in the
// station text of every request, and the user, computer and OS names. Each gives empty
// text when the system cannot tell, never an error.

#include <QByteArray>
#include <QString>

namespace system_info {

// The 6-byte hardware address of the first interface that is up, not loopback and has a
// non-zero 6-byte hardware address; empty when there is none.
QByteArray adapterAddress();

// "AA:BB:CC:DD:EE:FF" (":" or "-" between the pairs) as 6 bytes; empty unless the text is
// exactly such an address and not all zero.
QByteArray parseHardwareAddress(const QString& text);

// The login name of the effective user.
QString userName();

// The host name of the machine.
QString computerName();

// The operating system's name and version for people to read.
QString osName();

} // namespace system_info
