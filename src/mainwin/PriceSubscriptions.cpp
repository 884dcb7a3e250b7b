/*
 * Turns grid rows or a list of codes into subscribe, unsubscribe and snapshot requests.
 * VisibleCodes reads the rows, apply stores each list in the registry and sends the resulting
 * change, and SubscribeQuoteList pins its codes there instead. Both paths update the registry
 * before asking linkedPush for a client, so with the link down nothing is sent but the lists are
 * kept.
 */
#include "PriceSubscriptions.h"

#include "comm/uFuturesK3Comm.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/grid/TGridModel.h"

namespace {

int subTypeOf(TQuoteKind kind) {
    return kind == TQuoteKind::Contract ? 16 : 18;
}

void snapshot(TFuturesK3Comm& push, TQuoteKind kind, const QStringList& codes) {
    if (codes.isEmpty())
        return;
    if (kind == TQuoteKind::Contract)
        push.SendQueryQuotes(codes);
    else
        push.SendQueryArbiQuotes(codes);
}

// Codes until the first empty one, as the page lists them.
void appendUntilEmpty(QStringList& list, bool& ended, const QString& code) {
    if (ended)
        return;
    const QString c = code.trimmed();
    if (c.isEmpty() || c == QLatin1String("-")) {
        ended = true;
        return;
    }
    list.append(c);
}

} // namespace

TPriceSubscriptions::TPriceSubscriptions(TSubscriptionRegistry& registry, std::function<TFuturesK3Comm*()> push,
                                         std::function<bool()> pushLinkUp)
    : registry_(registry), push_(std::move(push)), pushLinkUp_(std::move(pushLinkUp)) {}

TFuturesK3Comm* TPriceSubscriptions::linkedPush() const {
    // Calling an empty std::function throws, so both are tested first. Callers take null to mean
    // that nothing can be sent now.
    if (!pushLinkUp_ || !pushLinkUp_() || !push_)
        return nullptr;
    return push_();
}

void TPriceSubscriptions::VisibleCodes(const TGridModel& grid, int page, QStringList& contracts,
                                       QStringList& combinations) {
    contracts.clear();
    combinations.clear();
    const int first = std::max(1, grid.TopRow());
    // With TopRow 1, 10 visible rows and RowCount 50 this gives rows 1 to 11; RowCount - 1 caps it
    // at the grid's last row.
    const int last = std::min(grid.RowCount() - 1, first + grid.VisibleRowCount());
    bool contractsEnded = false;
    bool combinationsEnded = false;
    for (int row = first; row <= last; ++row) {
        const QString code = grid.CellByName(QStringLiteral("Code"), row);
        if (page == TRCPriceGrid::kArbiPage) {
            appendUntilEmpty(combinations, combinationsEnded, code);
            if (combinationsEnded)
                break;
            // A missing leg ends the contract list for the later rows too, while the combinations
            // go on.
            appendUntilEmpty(contracts, contractsEnded, grid.CellByName(QStringLiteral("FirstCode"), row));
            appendUntilEmpty(contracts, contractsEnded, grid.CellByName(QStringLiteral("SecondCode"), row));
        } else {
            appendUntilEmpty(contracts, contractsEnded, code);
            if (contractsEnded)
                break;
        }
    }
    // Combinations can share a leg, which would otherwise be listed twice.
    contracts.removeDuplicates();
}

void TPriceSubscriptions::apply(TQuoteKind kind, const QStringList& codes) {
    // Compared before ReplaceVisible stores the new codes; afterwards the two lists would match
    // and no difference would be sent.
    const bool changed = codes != registry_.Visible(kind);
    const TQuoteListChange change = registry_.ReplaceVisible(kind, codes);
    TFuturesK3Comm* push = linkedPush();
    if (!push)
        return; // the lists are stored; a new push link subscribes them again
    if (changed) {
        if (!change.Unsubscribe.isEmpty())
            push->SendUnsubscribeQuotes(change.Unsubscribe, subTypeOf(kind));
        if (!change.Subscribe.isEmpty())
            push->SendSubscribeQuotes(change.Subscribe, subTypeOf(kind));
    }
    snapshot(*push, kind, registry_.Visible(kind));
}

void TPriceSubscriptions::SubscribeVisible(const TGridModel& grid, int page) {
    QStringList contracts;
    QStringList combinations;
    VisibleCodes(grid, page, contracts, combinations);
    apply(TQuoteKind::Contract, contracts);
    // On a contract page this list is empty, which takes the combinations of an earlier page out
    // of the visible set.
    apply(TQuoteKind::Combination, combinations);
}

void TPriceSubscriptions::SubscribeQuote(const QString& code, TQuoteKind kind) {
    SubscribeQuoteList(QStringList{code}, kind);
}

void TPriceSubscriptions::SubscribeQuoteList(const QStringList& codes, TQuoteKind kind) {
    QStringList wanted;
    for (const QString& code : codes)
        if (!code.trimmed().isEmpty())
            wanted.append(code.trimmed());
    if (wanted.isEmpty())
        return;
    const QStringList toSubscribe = registry_.Pin(kind, wanted);
    TFuturesK3Comm* push = linkedPush();
    if (!push)
        return;
    if (!toSubscribe.isEmpty())
        push->SendSubscribeQuotes(toSubscribe, subTypeOf(kind));
    // Asks for all wanted codes, not just toSubscribe, so codes that were subscribed already get a
    // snapshot too.
    snapshot(*push, kind, wanted);
}
