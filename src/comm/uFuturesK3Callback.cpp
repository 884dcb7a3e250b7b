#include "uFuturesK3Callback.h"

#include "CommRouting.h"
#include "IMainWindowLink.h"
#include "IPluginBridges.h"
#include "Session.h"
#include "foundation/BizCursor.h"
#include "foundation/BizPacket2Impl.h"
#include "foundation/BizRawColumn.h"
#include "foundation/uTranslation.h"
#include "platform/Gbk.h"
#include "platform/k3sdk/EsbTags.h"
#include "uCommThread.h"
#include "uFollowUpOrders.h"
#include "uFuturesK3Comm.h"
#include "uPushRecords.h"

#include <charconv>
#include <limits>

namespace {

constexpr int kPushFunction = 620003;
constexpr int kSubscribeFunction = 620001;
constexpr int kUnsubscribeFunction = 620002;

// An object of the receiving thread, reused by every message it reads: a new one per
// message would allocate per quote. A nested call on the same thread (a handler that leads
// back into the callback) is given an object of its own, so the outer reading stays intact.
template <class T> class ThreadReused {
public:
    template <class Make> ThreadReused(std::unique_ptr<T>& kept, bool& busy, Make make) {
        if (busy) {
            own_ = make();
            object_ = own_.get();
            return;
        }
        if (!kept)
            kept = make();
        object_ = kept.get();
        busy_ = &busy;
        busy = true;
    }
    ~ThreadReused() {
        if (busy_)
            *busy_ = false;
    }
    ThreadReused(const ThreadReused&) = delete;
    ThreadReused& operator=(const ThreadReused&) = delete;
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }

private:
    std::unique_ptr<T> own_;
    T* object_ = nullptr;
    bool* busy_ = nullptr;
};

QByteArray rawField(TBizUnpacker& rows, const char* name) {
    TBizField* field = rows.GetField(name);
    if (!field)
        return {};
    // Version 2 carries raw values as bytes; version 1 only as text.
    const BizValue value = field->GetValue();
    return value.kind() == BizValue::Kind::Bytes ? value.toBytes() : value.toText();
}

// The same bytes as rawField, read in place where the cell holds them as sent (valid until
// the push's message goes); numbers are given as rawField gives them. Quotes take this
// path: no allocation per quote.
QByteArrayView rawCellView(TBizUnpacker& rows, const BizCursor& cells, int column, const char* name,
                           QByteArray& keep) {
    const char type = cells.Type(column);
    if (type != 'I' && type != 'F')
        return cells.Bytes(column);
    keep = rawField(rows, name);
    return keep;
}

// A row's integer for a 32-bit record member; false when it is no number or does not fit,
// since cut to 32 bits it would name something else (another condition order).
bool int32Field(TBizUnpacker& rows, const char* name, std::int32_t& out) {
    TBizField* field = rows.GetField(name);
    bool ok = false;
    const std::int64_t value = field ? field->AsInt64(&ok) : 0;
    if (!ok || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return false;
    out = std::int32_t(value);
    return true;
}

} // namespace

long long OwnAccountNumber(const QString& accountText) {
    const QByteArray text = accountText.trimmed().toLatin1();
    long long value = 0;
    const char* end = text.constData() + text.size();
    const auto [ptr, ec] = std::from_chars(text.constData(), end, value);
    if (text.isEmpty() || ec != std::errc() || ptr != end || value <= 0)
        return 0;
    return value;
}

bool IsOwnAccount(long long recordAccount, long long ownAccount) {
    return ownAccount > 0 && recordAccount == ownAccount;
}

TCallback::TCallback(std::shared_ptr<const TCommShared> shared, TChannel channel)
    : owner_(std::move(shared)), channel_(channel) {}

bool TCallback::isMine(const k3sdk::IConnectionInterface* connection) const {
    return connection && connection == connection_ && owner_->IsCurrent(channel_, connection);
}

void TCallback::OnConnected(k3sdk::IConnectionInterface* connection) {
    if (!isMine(connection))
        return;
    const TCommContext& c = owner_->Context;
    const bool trade = channel_ == TChannel::Trade;
    // The server refused the account's login again: a connection without a session is no link.
    if (trade && c.routing && c.routing->TradeLoginRefused)
        return;
    if (c.routing) {
        c.routing->Links.SetLinkUp(trade ? 0 : 1, true);
        if (!trade)
            c.routing->PushLinkUp = true;
    }
    if (c.mainWindow)
        c.mainWindow->WriteLog(0, trade ? QStringLiteral("连接交易服务器成功")
                                        : QStringLiteral("连接主推服务器成功"));
    TCommRouting* routing = c.routing;
    IMainWindowLink* window = c.mainWindow;
    IPluginBridges* plugins = c.plugins;
    owner_->OnGuiThread([trade, routing, window, plugins] {
        if (window)
            window->LinkStateChanged(trade ? TLinkKind::Trade : TLinkKind::Push, true);
        if (!plugins || !routing)
            return;
        if (!trade) {
            if (routing->BatchOrderLoaded)
                plugins->NotifyLinkState(TPluginTarget::BatchOrder, kPluginCodePushLink, true);
            return;
        }
        if (routing->ConditionPluginActive)
            plugins->NotifyLinkState(TPluginTarget::ConditionPlugin, kPluginCodeTradeLink, true);
        else if (routing->ConditionServerActive)
            plugins->NotifyLinkState(TPluginTarget::ConditionServer, kPluginCodeTradeLink, true);
        if (routing->BatchOrderLoaded)
            plugins->NotifyLinkState(TPluginTarget::BatchOrder, kPluginCodeTradeLink, true);
        if (routing->ModuleLoaded)
            plugins->NotifyLinkState(TPluginTarget::FirstModule, kPluginCodeTradeLink, true);
        if (routing->RealPLLoaded) {
            if (window)
                window->QueryFundForProfitModule();
            plugins->RealPLSendToPlugin(QByteArray(), 0, kPluginCodeRecalculate);
        }
    });
}

void TCallback::OnReceivedAll(k3sdk::IConnectionInterface* /*connection*/) {
    // Quotes gathered while the connection was current go, even if it no longer is.
    putQuotes();
}

void TCallback::putQuotes() {
    if (quotes_.IsEmpty())
        return;
    TRCThreadManager* threads = owner_->Context.threads;
    if (threads && threads->MarketThread())
        quotes_.PutInto(*threads->MarketThread());
    else
        quotes_.Clear();
}

void TCallback::OnClosed(k3sdk::IConnectionInterface* connection) {
    putQuotes();
    if (!isMine(connection))
        return;
    const TCommContext& c = owner_->Context;
    TCommRouting* routing = c.routing;
    if (!routing || routing->LoginDialogOpen || routing->TradeLinkState != 1)
        return;
    const bool trade = channel_ == TChannel::Trade;
    IMainWindowLink* window = c.mainWindow;
    if (trade ? routing->SwitchingTradeServer.load() : routing->SwitchingPushServer.load()) {
        // The connection a switch replaced is no longer current and never gets here: this is
        // the new server's connection, lost after it came up. The loss is not announced (the
        // switch is still under way), but the link must read down and the timer run, or the
        // channel would stay dead behind an "up" icon with no attempt ever queued.
        routing->Links.SetLinkUp(trade ? 0 : 1, false);
        if (!trade)
            routing->PushLinkUp = false;
        owner_->OnGuiThread([trade, window] {
            if (!window)
                return;
            window->LinkStateChanged(trade ? TLinkKind::Trade : TLinkKind::Push, false);
            window->StartReconnect();
        });
        return;
    }
    routing->Links.SetLinkUp(trade ? 0 : 1, false);
    if (!trade)
        routing->PushLinkUp = false;
    const QString text = TranslateText(trade ? QStringLiteral("与交易服务器通信中断，正在尝试重连...")
                                             : QStringLiteral("与主推服务器通信中断，正在尝试重连..."),
                                       kTransMsg);
    IPluginBridges* plugins = c.plugins;
    if (window)
        window->WriteLog(0, text);
    owner_->OnGuiThread([trade, routing, window, plugins, text] {
        if (window) {
            window->ShowReturnMsg(0, text);
            window->LinkStateChanged(trade ? TLinkKind::Trade : TLinkKind::Push, false);
            window->PlayLinkAlert(trade ? QStringLiteral("TradeDisConnect") : QStringLiteral("HQDisConnect"));
        }
        if (plugins) {
            if (trade) {
                if (routing->ConditionPluginActive)
                    plugins->NotifyLinkState(TPluginTarget::ConditionPlugin, kPluginCodeTradeLink, false);
                else if (routing->ConditionServerActive)
                    plugins->NotifyLinkState(TPluginTarget::ConditionServer, kPluginCodeTradeLink, false);
                if (routing->BatchOrderLoaded)
                    plugins->NotifyLinkState(TPluginTarget::BatchOrder, kPluginCodeTradeLink, false);
                if (routing->ModuleLoaded)
                    plugins->NotifyLinkState(TPluginTarget::FirstModule, kPluginCodeTradeLink, false);
            } else if (routing->BatchOrderLoaded) {
                plugins->NotifyLinkState(TPluginTarget::BatchOrder, kPluginCodePushLink, false);
            }
        }
        if (window)
            window->StartReconnect();
    });
}

void TCallback::OnReceived(k3sdk::IConnectionInterface* connection, int /*handle*/, const void* bytes,
                           int length) {
    if (!isMine(connection) || !bytes || length <= 0)
        return;
    const TCommContext& c = owner_->Context;
    TCommRouting* routing = c.routing;
    IMainWindowLink* window = c.mainWindow;
    IPluginBridges* plugins = c.plugins;

    // The tags every message is routed by, read in place: a push's body is not copied out of
    // the bus's buffer, and no message object is filled per quote.
    enum { Function, Status, ErrorText, RouteMarker, Body, PushType, TagCount };
    static constexpr int kTags[TagCount] = {k3sdk::TagFunction,     k3sdk::TagStatus, k3sdk::TagErrorText,
                                            k3sdk::TagRouteMarker, k3sdk::TagBody,   k3sdk::TagPushType};
    k3sdk::EsbTagView tags[TagCount];
    if (!k3sdk::ReadEsbTags(bytes, length, kTags, tags, TagCount))
        return;
    const int funcNo = tags[Function].GetInt();
    const int status = tags[Status].GetInt();
    if (status == -1 || status == 1) {
        const std::string_view error = tags[ErrorText].GetString();
        const QString text = status == -1 ? gbk::decode(QByteArrayView(error.data(), qsizetype(error.size())))
                                          : QStringLiteral("请求不能成功转发！");
        // A close order of a pending operation that the bus did not deliver never reaches
        // the order handler: its operation ends here, or a look-alike order could later
        // bind it and open a position the trader did not ask for.
        const int closeMarker = tags[RouteMarker].GetInt();
        Session* session = funcNo == 1004 && closeMarker > 0 ? c.session : nullptr;
        if (window || session)
            owner_->OnGuiThread([window, text, session, closeMarker] {
                if (window)
                    window->ShowReturnMsg(0, text);
                if (!session)
                    return;
                std::optional<TPendingOperation> dropped;
                session->withPendingOperations([&](std::vector<TPendingOperation>& pending) {
                    dropped = TFollowUpOrders::DropRefusedClose(pending, closeMarker);
                });
                if (dropped && window)
                    window->WriteLog(
                        1, TFollowUpOrders::RefusedCloseLine(QDateTime::currentDateTime(), dropped->Kind));
            });
        return;
    }
    // A view of the message's own bytes (alive until this call returns): pushes are read in
    // place; only what is handed on to another thread is copied.
    const std::string_view rawBody = tags[Body].GetRaw();
    const QByteArrayView body =
        rawBody.empty() ? QByteArrayView() : QByteArrayView(rawBody.data(), qsizetype(rawBody.size()));
    const int marker = tags[RouteMarker].GetInt();
    const auto whole = [&] { return QByteArray(static_cast<const char*>(bytes), length); };

    if (marker == kMarkerCondition && routing && plugins) {
        if (routing->ConditionPluginActive) {
            const bool requery = routing->RealPLLoaded && funcNo == 1004;
            owner_->OnGuiThread([window, plugins, requery, data = whole()] {
                if (requery && window)
                    window->QueryFund();
                plugins->ForwardToConditionPlugin(cond::kDataAnswer, data);
            });
            return;
        }
        if (routing->ConditionServerActive) {
            owner_->OnGuiThread([plugins, body = body.toByteArray(), status, funcNo] {
                plugins->ConditionServerForwardAnswer(body, 0, status, funcNo);
            });
            return;
        }
    }
    if (funcNo == kPushFunction) {
        dispatchPush(tags[PushType].GetInt(), status, body);
        return;
    }
    if (funcNo == k3sdk::ProbeFunction) {
        // The answer is the message itself turned round, so the probe is parsed whole.
        thread_local std::unique_ptr<k3sdk::IESBMessage> keptMessage;
        thread_local bool messageBusy = false;
        const ThreadReused<k3sdk::IESBMessage> message(keptMessage, messageBusy, [] { return NewESBMessage(); });
        if (!message->ParseBuffer(bytes, length))
            return;
        k3sdk::IESBMessageItem* origin = message->GetItem(k3sdk::TagOrigin);
        if (origin->IsPresent() && origin->GetInt() == 0 && channel_ == TChannel::Push) {
            message->ChangeToAnswer();
            const QString name = c.session ? c.session->operatorRecord().PushLoginName : QString();
            message->GetItem(k3sdk::TagLoginName)->SetString(gbk::encode(name).constData());
            int answerLength = 0;
            const char* answer = message->GetBuffer(&answerLength);
            connection->SendRequest(answer, answerLength, k3sdk::SendNoWait);
        }
        return;
    }
    if (funcNo == kSubscribeFunction || funcNo == kUnsubscribeFunction)
        return;
    if (marker == kMarkerBatchOrder && routing && plugins && routing->BatchOrderLoaded) {
        const bool requery = routing->RealPLLoaded && funcNo == 1050;
        owner_->OnGuiThread([window, plugins, requery, body = body.toByteArray(), status, funcNo] {
            plugins->BatchOrderSendToPlugin(body, status, funcNo);
            if (requery && window)
                window->QueryFund();
        });
        return;
    }
    const bool agent = routing && routing->AgentOrdering;
    const bool general = routing && routing->GeneralOrdering;
    if (routing && plugins && routing->ModuleLoaded && (agent || general)) {
        owner_->OnGuiThread([plugins, data = funcNo == 1062 ? whole() : body.toByteArray(), funcNo, status] {
            plugins->ModuleDeal(data, funcNo, status);
        });
    }
    const bool toAnswerThread =
        !(agent && !routing->MiniEntrustExists) || routing->IsModuleAnswerFunc(funcNo);
    if (toAnswerThread && c.threads && c.threads->AnswerThread())
        c.threads->AnswerThread()->PutAnswer(body, status, funcNo, marker);
    if (routing && routing->RealPLLoaded && general && funcNo == 1055 && window)
        owner_->OnGuiThread([window] { window->QueryFund(); });
}

void TCallback::dispatchPush(int pushType, int status, QByteArrayView body) {
    // What the rows give the plug-ins goes to the GUI thread in one post per push, and only
    // when a plug-in that takes it is loaded: with none loaded a quote costs no post at all.
    std::vector<std::function<void()>> forwards;
    if (pushType == 16 || pushType == 18) {
        // The usual quote push is read straight from the message's bytes; any other form is
        // left to the general reader below, which reads these bodies the same way.
        biz_raw::RawCells records;
        if (biz_raw::readRawColumn(body, "futu_hq_raw", records)) {
            for (QByteArrayView raw : records)
                queueQuote(pushType, raw, forwards);
            postForwards(forwards);
            return;
        }
    }
    // One reader per version and receiving thread, opened again for every push on the
    // message's own bytes: its tables, and the field names of a layout that repeats, are
    // reused.
    thread_local std::unique_ptr<BizUnpackerBase> readers[2];
    thread_local bool readerBusy[2] = {false, false};
    const int version = IsBiz2Body(body) ? 1 : 0;
    const ThreadReused<BizUnpackerBase> rows(readers[version], readerBusy[version],
                                             [version]() -> std::unique_ptr<BizUnpackerBase> {
                                                 if (version == 1)
                                                     return std::make_unique<TBiz2Unpacker>();
                                                 return std::make_unique<TBiz1Unpacker>();
                                             });
    try {
        rows->OpenInPlace(body);
        // Rows of no field carry no record, however many the header claims: walking up to
        // 2^31 of them would hold this link's thread and every push behind it.
        if (rows->GetFieldCount() == 0)
            return;
        // The reader is the codec's own: its cells are taken without the cast the general
        // constructor makes on every push.
        BizCellTable table;
        if (!rows->GetCellTable(table))
            table = BizCellTable{};
        BizCursor cells(table);
        const int rawColumn = pushType == 16 || pushType == 18 ? cells.Column(u"futu_hq_raw") : -1;
        for (rows->First(); !rows->Eof(); rows->Next(), cells.Next())
            pushRow(pushType, status, *rows, cells, rawColumn, forwards);
    } catch (const std::exception&) {
        // A push that cannot be read ends here; the next message is handled normally. The
        // rows read before it were queued, so their forwards still go.
    }
    postForwards(forwards);
}

void TCallback::postForwards(std::vector<std::function<void()>>& forwards) {
    if (forwards.empty())
        return;
    owner_->OnGuiThread([forwards = std::move(forwards)] {
        for (const auto& forward : forwards) {
            try {
                forward();
            } catch (...) {
                // One plug-in's failure must not keep the next rows from the others.
            }
        }
    });
}

void TCallback::queueQuote(int pushType, QByteArrayView raw, std::vector<std::function<void()>>& forwards) {
    const TCommContext& c = owner_->Context;
    TCommRouting* routing = c.routing;
    IPluginBridges* plugins = c.plugins;
    TRCThreadManager* threads = c.threads;
    if (pushType == 16) {
        // The queue cuts and zero-fills the raw value to the record's size itself.
        if (threads && threads->MarketThread() && quotes_.Add(raw, TQueueKind::Quote) &&
            quotes_.Size() >= kMaxGathered)
            putQuotes();
        // Decided here, before anything is posted; looked at again on the GUI thread, since
        // a plug-in may have gone in between.
        if (plugins && routing &&
            (routing->ModuleLoaded || routing->ConditionPluginActive || routing->BatchOrderLoaded)) {
            const THqRecord record = readHqRecord(raw);
            forwards.emplace_back([plugins, routing, bytes = recordBytes(record).toByteArray()] {
                if (routing->ModuleLoaded)
                    plugins->ModuleForwardPrice(kPluginCodePrice, bytes);
                if (routing->ConditionPluginActive)
                    plugins->ForwardToConditionPlugin(cond::kDataQuote, bytes);
                if (routing->BatchOrderLoaded)
                    plugins->BatchOrderSendToPlugin(bytes, 0, kPluginCodePrice);
            });
        }
        return;
    }
    if (threads && threads->MarketThread() && quotes_.Add(raw, TQueueKind::ArbiQuote) &&
        quotes_.Size() >= kMaxGathered)
        putQuotes();
    if (plugins && routing && routing->ConditionPluginActive) {
        const TArbiHqRecord record = readArbiHqRecord(raw);
        forwards.emplace_back([plugins, bytes = recordBytes(record).toByteArray()] {
            plugins->ForwardToConditionPlugin(cond::kDataArbiQuote, bytes);
        });
    }
}

void TCallback::pushRow(int pushType, int status, TBizUnpacker& rows, const BizCursor& cells, int rawColumn,
                        std::vector<std::function<void()>>& forwards) {
    const TCommContext& c = owner_->Context;
    TCommRouting* routing = c.routing;
    IPluginBridges* plugins = c.plugins;
    TRCThreadManager* threads = c.threads;
    const bool triggerActive = routing && routing->ConditionPluginActive;

    switch (pushType) {
    case 16:
    case 18: {
        if (rawColumn < 0)
            return;
        QByteArray keep;
        queueQuote(pushType, rawCellView(rows, cells, rawColumn, "futu_hq_raw", keep), forwards);
        return;
    }
    case 17: {
        if (!rows.FieldExists("futu_hb_raw") || !rows.FieldExists("business_type"))
            return;
        const bool deal = rows.GetField("business_type")->AsString().trimmed() == QLatin1String("B");
        const QByteArray raw = rawField(rows, "futu_hb_raw");
        long long recordAccount = 0;
        QByteArray bytes;
        if (deal) {
            const TBusinessReturn record = readBusinessReturn(raw);
            recordAccount = record.FundAccount;
            bytes = recordBytes(record).toByteArray();
        } else {
            const TEntrustReturn record = readEntrustReturn(raw);
            recordAccount = record.FundAccount;
            bytes = recordBytes(record).toByteArray();
        }
        const long long own = c.session ? OwnAccountNumber(fieldText(c.session->loginInfo().FundAccount)) : 0;
        const int kind = deal ? cond::kDataBusinessReturn : cond::kDataEntrustReturn;
        const bool agent = routing && routing->AgentOrdering;
        if (IsOwnAccount(recordAccount, own) && !agent) {
            if (threads && threads->ReturnThread())
                threads->ReturnThread()->PutReturn(bytes, deal ? TQueueKind::BusinessReturn
                                                               : TQueueKind::EntrustReturn);
        } else if (plugins && routing) {
            forwards.emplace_back([plugins, routing, kind, bytes] {
                if (routing->ModuleLoaded)
                    plugins->ModuleForwardPush(kind, bytes);
            });
        }
        if (plugins && routing) {
            const bool notifyBatch =
                routing->BatchOrderLoaded && routing->BatchPageShown && !routing->MiniEntrustExists && !agent;
            if (triggerActive || notifyBatch)
                forwards.emplace_back([plugins, triggerActive, notifyBatch, kind, bytes, status] {
                    if (triggerActive)
                        plugins->ForwardToConditionPlugin(kind, bytes);
                    if (notifyBatch)
                        plugins->BatchOrderSendToPlugin(QByteArray(), status, kPluginCodeReturnsArrived);
                });
        }
        return;
    }
    case 19: {
        if (!rows.FieldExists("msglevel") || !rows.FieldExists("content") || !routing)
            return;
        const long long level = rows.GetField("msglevel")->AsInt64();
        routing->Notices.Append(QString::number(level) + rows.GetField("content")->AsString());
        return;
    }
    case 21: {
        if (!rows.FieldExists("raw_data") || !rows.FieldExists("type") || !rows.FieldExists("data_type") ||
            !rows.FieldExists("condition_sys_no"))
            return;
        std::int32_t type = 0, dataType = 0, sysNo = 0;
        if (!int32Field(rows, "type", type) || !int32Field(rows, "data_type", dataType) ||
            !int32Field(rows, "condition_sys_no", sysNo))
            return;
        const TConditionRecord record =
            readConditionRecord(type, dataType, sysNo, rawField(rows, "raw_data"));
        if (threads && threads->ReturnThread())
            threads->ReturnThread()->PutReturn(recordBytes(record), TQueueKind::ConditionRecord);
        return;
    }
    default:
        return;
    }
}
