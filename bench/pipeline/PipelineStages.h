#pragma once
// GUI-side consumers of the quote path after the quote cache. Each is an ICommHandover and
// sees every batch and every record as the main window hands them on, on the GUI thread, so
// a stage measures what it would cost there. Add a stage in MakeFurtherStages().

#include "comm/ICommHandover.h"

#include <memory>
#include <vector>

std::vector<std::unique_ptr<ICommHandover>> MakeFurtherStages();
