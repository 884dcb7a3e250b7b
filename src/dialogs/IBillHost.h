#pragma once
// What the recent-bill window and the margin list need of the main window. GUI thread only.

#include <QString>
#include <QStringList>
#include <functional>

class IBillHost {
public:
    virtual ~IBillHost() = default;
    virtual bool IsTradeLinkUp() = 0;
    // The bill confirmation (1008, waited, without blocking the GUI). then runs on the GUI
    // thread: confirmed when the server took it (or had it already); otherwise failure says
    // what went wrong, as shown to the user.
    virtual void ConfirmBill(std::function<void(bool confirmed, const QString& failure)> then) = 0;
    // Posts the post-login step message: the bill window has closed.
    virtual void PostLoginStep() = 0;
    // The contract list (lines of BailInfo.csv) and its fresh query (1510).
    virtual QStringList ContractLines() = 0;
    virtual void QueryBailInfo() = 0;
};
