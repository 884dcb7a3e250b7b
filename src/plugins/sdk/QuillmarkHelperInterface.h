#pragma once
// The helper interface: a helper library (pl_print, the bill printer) is loaded for one call
// of its one export and freed right after it returns, so it does all its work inside that
// call and keeps nothing alive behind it.

#include "QuillmarkWindowMessages.h"

#include <cstdint>

class QWidget;

extern "C" {
// owner: the main window. parameter: a NUL-terminated text (pl_print: the full path of the
// bill file to print). messageTag: kWindowMessageTag, for the messages it may post back.
typedef void (*TDllRegisterServer)(QWidget* owner, const char* parameter, std::intptr_t messageTag);
}

inline constexpr char kExportDllRegisterServer[] = "DllRegisterServer";
