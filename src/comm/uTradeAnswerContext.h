#pragma once
// Everything of the main window that the order, query, contract and quote answer handlers
// use. replies is required; the other members may be null, and a handler then leaves out
// what it would do with them (tests leave out what they do not look at).

#include "comm/CommClock.h"
#include "comm/uCommThread.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

class IOrderPanelSink;
class IOrderSender;
class IPluginBridges;
class IQueryGridSink;
class ITradeWindowSink;
class Session;
class TProcessRecvData;
struct TCommRouting;

struct TTradeAnswerContext {
    Session* session = nullptr;
    TProcessRecvData* replies = nullptr; // reports and the status/hint lines
    ITradeWindowSink* window = nullptr;
    IOrderPanelSink* panel = nullptr;
    IQueryGridSink* grids = nullptr;
    IOrderSender* sender = nullptr;
    TCommRouting* routing = nullptr; // which plug-ins are loaded
    IPluginBridges* plugins = nullptr;
    // The account folder (program folder and the trimmed account number).
    std::function<QString()> accountFolder;
    // Queues a quote record to the market thread (PutTyped).
    std::function<bool(QByteArrayView record, TQueueKind kind)> queueQuote;
    CommClock clock; // log time stamps; the system clock when empty
};
