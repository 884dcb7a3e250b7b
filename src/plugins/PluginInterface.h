#pragma once
// The binary contract between the client and its plug-in libraries is the public interface
// of src/plugins/sdk, the one folder a plug-in compiles against. The host's code reaches it
// through this header, together with the client's own side of the records that cross: the
// operator record the plug-ins' copy is made from, and the readers of push records.

#include "QuillmarkPlugin.h"
#include "comm/OperatorRecords.h"
#include "comm/uPushRecords.h"
