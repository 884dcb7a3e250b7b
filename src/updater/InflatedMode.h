#pragma once
// The mode an inflated file waits in DownLoad with. A ".Zzip" carries no mode, and a file
// inflated with the default one could not run once installed: it takes the mode of the
// installed file it is to replace, and a new file that is a program (an ELF file) becomes
// executable wherever it is readable. Replacer installs a new file with this mode.

#include <QString>

namespace updrift {

// false when the mode could not be set (the file stays as it was).
bool GiveInflatedMode(const QString& inflated, const QString& installed);

} // namespace updrift
