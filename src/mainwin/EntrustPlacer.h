#pragma once
// The one road of every order the user places (panel, compact window, parked orders,
// position actions, first orders of compound operations): the head filled, the order
// confirmed when the preference asks, sent as function 1004 and logged; and the Shanghai
// split of a close-today-and-close order by the positions opened today.

#include "comm/uReqParams.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

class IEntryPanelHost;
class TFuturesK3Comm;
class Session;

enum class TPlaceOutcome {
    Sent,     // the bus took the order and the order log has its line
    Declined, // the user answered No: nothing sent, nothing logged
    Failed,   // not sent (no trade client, the bus refused): the status line says why
};

class TEntrustPlacer {
public:
    static inline const QString kSplitKey = QStringLiteral("order:split");

    explicit TEntrustPlacer(IEntryPanelHost& host) : host_(host) {}
    // A split still waiting for its positions is abandoned: nothing of it is sent.
    ~TEntrustPlacer();
    TEntrustPlacer(const TEntrustPlacer&) = delete;
    TEntrustPlacer& operator=(const TEntrustPlacer&) = delete;

    // The request head: fund account and password of the login, the station text.
    static void FillEntrustHeader(const Session& session, TEntrustReqParam& order);

    // The order as the confirmation and the order log show it, fields joined by "|".
    static QString OrderText(const TEntrustReqParam& order);

    // The waited contract fetch (1002) as a worker's job: the contract's prices and amounts,
    // or none when there is no client or no answer.
    static std::function<std::optional<TContractPriceInfo>(std::stop_token)> ContractFetch(TFuturesK3Comm* comm,
                                                                                           const QString& code);

    // marker > 0 goes out as the order's route marker, so that the order answer binds the
    // pending operation whose close this is.
    TPlaceOutcome PlaceEntrust(const TEntrustReqParam& order, bool noConfirmation, int marker = 0);

    // Open/close "6" on "F3": fetches the positions (waited, off the GUI thread), then places
    // a close-today order for the lots opened today and a close order for the rest. done(true)
    // only when every part was sent; done runs on the GUI thread, also on a refusal. False
    // when the split could not start (another split is waiting; the status line says so):
    // done is not called.
    bool SplitCloseTodayOrder(const TEntrustReqParam& order, std::function<void(bool)> done);

private:
    IEntryPanelHost& host_;
    std::uint64_t splitId_ = 0;
};
