#pragma once
// The quotes the push channel carries for the price pages: the codes of the rows in view
// (one row more than fit, so a half-shown row gets its quote) and the codes other parts pin.
// Scrolling, resizing and page changes send exactly the difference against what is
// subscribed; pinned codes are never unsubscribed. A snapshot of the whole visible list is
// asked each time so the rows fill at once. The lists are kept in the subscription
// registry, which gives a new push link all of them again. GUI thread only.

#include "comm/SubscriptionRegistry.h"

#include <QString>
#include <QStringList>
#include <functional>

class TFuturesK3Comm;
class TGridModel;

class TPriceSubscriptions {
public:
    // push: the push client, null until the post-login set-up made it; pushLinkUp: the
    // push link state (FPushLinkUp).
    TPriceSubscriptions(TSubscriptionRegistry& registry, std::function<TFuturesK3Comm*()> push,
                        std::function<bool()> pushLinkUp);

    // Contract codes and combination codes of the rows from the grid's top row through the
    // row after the last fully visible one; page 5 adds both legs of each combination to
    // the contract list. Each list stops at its first empty code.
    static void VisibleCodes(const TGridModel& grid, int page, QStringList& contracts, QStringList& combinations);

    // SubscribeVisibleQuotes: the active page's grid.
    void SubscribeVisible(const TGridModel& grid, int page);
    // Pin codes for other parts and ask for their snapshot (kind: contract or combination).
    void SubscribeQuote(const QString& code, TQuoteKind kind);
    void SubscribeQuoteList(const QStringList& codes, TQuoteKind kind);

private:
    void apply(TQuoteKind kind, const QStringList& codes);
    TFuturesK3Comm* linkedPush() const;

    TSubscriptionRegistry& registry_;
    std::function<TFuturesK3Comm*()> push_;
    std::function<bool()> pushLinkUp_;
};
