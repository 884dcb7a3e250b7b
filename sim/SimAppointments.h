#pragma once
// Bank transfer appointments: booked (1051), listed (1525), drawn (1052) and cancelled
// (1053). A booking waits ("0") until its appointment date, can then be drawn ("1") until
// its valid-until date, after which it has expired ("4"); drawn ("2") and cancelled ("3")
// are final. Waiting and drawable bookings can be cancelled, only drawable ones drawn.
// Thread-safe.

#include "SimAnswer.h"
#include "SimBanking.h"

#include <map>
#include <mutex>

namespace sim {

class SimAppointments {
public:
    SimAppointments(SimBroker& broker, SimBanking& banking);

    SimAnswer book(const SimRow& request);       // 1051
    SimAnswer list(const SimRow& request) const; // 1525, pages of request_num (50)
    SimAnswer draw(const SimRow& request);       // 1052
    SimAnswer cancel(const SimRow& request);     // 1053

    // The status of an appointment on the trading date: "0" to "4" as above.
    QString status(const QString& fundAccount, int serialNo) const;

private:
    struct Appointment {
        int serialNo = 0;
        QString fundAccount;
        QString occurDate; // booked on
        QString drawType;  // "0" manual, "3" bank-futures, "4" electronic deposit
        QString bankNo;
        Units balance = 0;
        QString precontDate;
        QString validDate;
        QString executeDate;
        QString remark;
        QChar state = u'0'; // '0' booked, '2' drawn, '3' cancelled
    };
    QChar statusOf(const Appointment& a) const;
    Appointment* find(const QString& fundAccount, int serialNo);
    SimRow row(const Appointment& a) const;

    SimBroker& broker_;
    SimBanking& banking_;
    mutable std::mutex mutex_;
    std::map<int, Appointment> appointments_; // by serial number
    int nextSerial_ = 1;
};

} // namespace sim
