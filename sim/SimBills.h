#pragma once
// Settlement bills (1521) written from the simulated trading like a brokerage's statement:
// a day bill for one day, a month bill over the days of a month. Long bills travel in
// pages (the paged form with l_customer_id and the vc_frame cursor); the last page, and a
// bill that fits one page, is answered in the plain form, one text line per row. The
// confirmation (1008) is the broker's; a second one is refused as already confirmed.

#include "SimAnswer.h"
#include "SimBanking.h"
#include "SimHistory.h"

namespace sim {

class SimBills {
public:
    SimBills(SimBroker& broker, const SimHistory& history, const SimBanking& banking);

    SimAnswer query(const SimRow& request) const; // 1521
    SimAnswer confirm(const SimRow& request);     // 1008

    // The bill's text lines from begin to end (yyyymmdd); nullopt when no trading day of
    // the account lies in that span.
    std::optional<QStringList> lines(const QString& fundAccount, const QString& begin, const QString& end,
                                     bool monthly) const;

    // The trading day of the account as it stands: orders, deals, transfers, positions, funds.
    SimHistoryDay currentDay(const QString& fundAccount) const;

private:
    SimBroker& broker_;
    const SimHistory& history_;
    const SimBanking& banking_;
};

} // namespace sim
