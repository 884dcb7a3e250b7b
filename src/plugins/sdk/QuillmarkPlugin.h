#pragma once
// The public interface between the client and its plug-in libraries: the one folder a
// plug-in compiles against, with nothing in it but this interface. It needs the C++
// standard library and Qt (Core; Widgets for the windows a plug-in embeds) and nothing of
// the client. Include this header, or the one of the interface a plug-in implements:
//
//   QuillmarkAccountRecords.h: login, trading-code and operator records, shared lists;
//   QuillmarkPushRecords.h: quotes, combination quotes, order and deal returns, condition
//     records;
//   QuillmarkConditionInterface.h: pl_trigger, pl_guard;
//   QuillmarkModuleInterface.h: pl_bulk, pl_codehint, pl_livepnl, pl_agentorder, pl_genorder,
//     pl_unifiedauth;
//   QuillmarkHelperInterface.h: pl_print;
//   QuillmarkWindowMessages.h: the message posted to module windows, the fixed message tag.
//
// The rules of the crossing:
//
// - Libraries are "<name>.so" files in the program's folder, loaded with dlopen by their
//   fixed names. Exports are extern "C" with the platform's default calling convention.
// - Host and plug-ins share one Qt build, so window handles are QWidget pointers and lists
//   are pointers to Qt containers of the main window. What crosses as a Qt type stays one.
// - Two values are objects of the client's packet codec, handed over as they are: the
//   packer of a condition plug-in's request (condition callback 10000) and the funds
//   answer's unpacker (realpl::kFunds). A plug-in that builds such requests or reads that
//   answer is built against the client's codec as well; every other call needs this
//   folder alone.
// - A callback is a function pointer plus a context pointer; the plug-in passes the context
//   back unchanged with every call.
// - A "Flag" that carries a window handle or a fund account is intptr_t: an 18-digit account
//   does not fit 32 bits.
// - Records keep the member order and fixed widths of their 32-bit ancestors; the offsets
//   are asserted. A member that was a 32-bit text reference is a 32-bit offset from the
//   start of its record into a text pool that follows the record (GBK, NUL-terminated,
//   0 = empty text; read it with PluginRecordText); a member that was a 32-bit object
//   reference is a native pointer. Texts are GBK.
// - Every buffer a plug-in gives the host to write into comes with its capacity, and the
//   host never writes past it. Results the host hands back live in host memory that stays
//   valid until that plug-in's next call of the same kind; copy what must last longer.
// - No C++ exception may cross the boundary in either direction. The host guards every
//   call into a plug-in; a plug-in must catch inside its callbacks.
// - Every call in either direction runs on the GUI thread. A plug-in calls back only from
//   within a host call or from its own GUI events.
// - A callback whose effect would unload the calling plug-in is completed after the
//   plug-in's call has returned; a library's embedded windows are destroyed by the host
//   before the library is unloaded, so a plug-in must not keep them alive elsewhere.
// - Records handed to plug-ins carry passwords (login and operator records). Neither side
//   writes them to a log.

#include "QuillmarkAccountRecords.h"
#include "QuillmarkConditionInterface.h"
#include "QuillmarkHelperInterface.h"
#include "QuillmarkModuleInterface.h"
#include "QuillmarkPushRecords.h"
#include "QuillmarkWindowMessages.h"
