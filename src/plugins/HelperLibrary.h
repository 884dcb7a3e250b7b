#pragma once
// A helper library (pl_print) is loaded for each use, does its work inside its one export
// and is freed right after it.

#include <QString>
#include <cstdint>

class QWidget;

enum class THelperResult { Done, NotFound, NotLoadable, MissingExport, Failed };

// Loads <folder>/<name>.so, calls DllRegisterServer(owner, parameter, messageTag) and
// unloads it again. GUI thread.
THelperResult CallHelperLibrary(const QString& folder, const QString& name, QWidget* owner,
                                const QString& parameter, std::intptr_t messageTag);
