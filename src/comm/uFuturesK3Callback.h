#pragma once
// The callback attached to one connection of one channel slot. It knows its channel and its
// connection: events of a connection that is no longer the slot's current one are ignored.
// Called on the bus library's threads; only parsing, queue puts, link-state flags and the
// probe answer run there; everything that touches windows or plug-ins is handed to the GUI
// thread in arrival order.

#include "comm/QuoteBatch.h"
#include "platform/k3sdk/K3SDK.h"

class BizCursor;

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <memory>
#include <vector>

class TCommShared;
class TBizUnpacker;
enum class TChannel;

class TCallback : public k3sdk::ICallbackInterface {
public:
    TCallback(std::shared_ptr<const TCommShared> shared, TChannel channel);
    // Set once, right after the connection is made and before it is attached.
    void SetConnection(const k3sdk::IConnectionInterface* connection) { connection_ = connection; }

    void OnConnected(k3sdk::IConnectionInterface* connection) override;
    void OnClosed(k3sdk::IConnectionInterface* connection) override;
    void OnReceived(k3sdk::IConnectionInterface* connection, int handle, const void* bytes,
                    int length) override;
    // The quotes of the read go to the market thread here, in one piece.
    void OnReceivedAll(k3sdk::IConnectionInterface* connection) override;

private:
    bool isMine(const k3sdk::IConnectionInterface* connection) const;
    void dispatchPush(int pushType, int status, QByteArrayView body);
    void pushRow(int pushType, int status, TBizUnpacker& rows, const BizCursor& cells, int rawColumn,
                 std::vector<std::function<void()>>& forwards);
    // A quote (push type 16) or combination quote (18) record, as received.
    void queueQuote(int pushType, QByteArrayView raw, std::vector<std::function<void()>>& forwards);
    void postForwards(std::vector<std::function<void()>>& forwards);

    void putQuotes();

    // A read's quotes, queued at its end (or when this many have gathered, so that a long
    // read neither holds them back nor grows the batch without bound).
    static constexpr int kMaxGathered = 256;
    TQuoteBatch quotes_;
    std::shared_ptr<const TCommShared> owner_;
    TChannel channel_;
    const k3sdk::IConnectionInterface* connection_ = nullptr;
};

// The logged-in account as the own-account test of returns reads it: the trimmed account
// text as a positive integer; 0 (matches nothing) when empty, zero or not a number.
long long OwnAccountNumber(const QString& accountText);
// True only for a positive account equal to ownAccount.
bool IsOwnAccount(long long recordAccount, long long ownAccount);
