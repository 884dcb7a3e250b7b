// The menu-shortcut file reader on arbitrary bytes.
#include "foundation/uMenuHotkeyFile.h"

#include <cstddef>
#include <cstdint>

// Looks up the menu name of each parsed entry in the list it came from; results are discarded, so
// only a crash or sanitizer report fails.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto entries =
        ParseMenuHotkeys(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (entries) {
        for (const MenuHotkey& e : *entries)
            (void)FindMenuHotkeys(*entries, e.menuName);
    }
    return 0;
}
