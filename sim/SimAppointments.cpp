/*
 * Keeps bank transfer appointments in memory and pays them out through the banking service. book
 * checks a request and files it under a new serial number; draw and cancel find it by account and
 * serial number and change its stored state. Only booked, drawn and cancelled are ever stored;
 * statusOf works out drawable and expired from the broker's trading date at each reading. mutex_
 * guards the map and the serial counter, and draw keeps it while the banking service takes its own
 * lock.
 */
#include "SimAppointments.h"

#include <algorithm>

namespace sim {

namespace {

QString drawTypeName(const QString& type) {
    if (type == QLatin1String("0"))
        return QStringLiteral("手工转账");
    if (type == QLatin1String("3"))
        return QStringLiteral("银期转账");
    if (type == QLatin1String("4"))
        return QStringLiteral("电子入金");
    return type;
}

QString statusName(QChar status) {
    switch (status.unicode()) {
    case u'0':
        return QStringLiteral("未处理");
    case u'1':
        return QStringLiteral("可取款");
    case u'2':
        return QStringLiteral("已取款");
    case u'3':
        return QStringLiteral("已作废");
    case u'4':
        return QStringLiteral("已过期");
    default:
        return {};
    }
}

} // namespace

SimAppointments::SimAppointments(SimBroker& broker, SimBanking& banking)
    : broker_(broker), banking_(banking) {}

// Drawn and cancelled win over the dates; a booked one is judged by the trading date, so nothing
// has to run when the day changes. With precontDate 20240110 and validDate 20240112 it reads '0'
// on the 9th, '1' from the 10th to the 12th and '4' from the 13th.
QChar SimAppointments::statusOf(const Appointment& a) const {
    if (a.state != u'0')
        return a.state;
    const QString today = broker_.tradingDate();
    if (a.validDate < today)
        return u'4';
    return a.precontDate <= today ? u'1' : u'0';
}

// Called under the lock. Another account's serial number gives null just like an unknown one, so
// callers answer both alike.
SimAppointments::Appointment* SimAppointments::find(const QString& fundAccount, int serialNo) {
    const auto it = appointments_.find(serialNo);
    return it == appointments_.end() || it->second.fundAccount != fundAccount ? nullptr : &it->second;
}

QString SimAppointments::status(const QString& fundAccount, int serialNo) const {
    std::lock_guard lock(mutex_);
    const Appointment* a = const_cast<SimAppointments*>(this)->find(fundAccount.trimmed(), serialNo);
    return a ? QString(statusOf(*a)) : QString();
}

SimRow SimAppointments::row(const Appointment& a) const {
    const QChar status = statusOf(a);
    SimRow r;
    r[QStringLiteral("serial_no")] = QString::number(a.serialNo);
    r[QStringLiteral("curr_date")] = a.occurDate;
    r[QStringLiteral("draw_type")] = a.drawType;
    r[QStringLiteral("draw_type_name")] = drawTypeName(a.drawType);
    r[QStringLiteral("bank_no")] = a.bankNo;
    r[QStringLiteral("money_type")] = QStringLiteral("0");
    r[QStringLiteral("max_balance")] = money(a.balance);
    r[QStringLiteral("precont_date")] = a.precontDate;
    r[QStringLiteral("execute_date")] = a.executeDate;
    r[QStringLiteral("valid_date")] = a.validDate;
    r[QStringLiteral("treat_status")] = QString(status);
    r[QStringLiteral("treat_status_name")] = statusName(status);
    r[QStringLiteral("remark")] = a.remark;
    // Padded so that text order is serial order, as paging needs.
    r[QStringLiteral("position_str")] = QString::number(a.serialNo).rightJustified(8, u'0');
    return r;
}

// The checks work on a local object; the lock and the serial number are taken only after all have
// passed, so a refused booking uses up no number.
SimAnswer SimAppointments::book(const SimRow& request) {
    Appointment a;
    a.fundAccount = field(request, "fund_account");
    if (!broker_.config().account(a.fundAccount))
        return SimAnswer::failure(SimError::NoSuchAccount);
    a.drawType = field(request, "draw_type");
    if (a.drawType != QLatin1String("0") && a.drawType != QLatin1String("3") &&
        a.drawType != QLatin1String("4"))
        return SimAnswer::failure(SimError::BadAppointment, QStringLiteral("预约类型"));
    a.bankNo = field(request, "bank_no");
    // Bank-futures appointments go through the transfer banks, the others through the
    // appointment banks.
    if (!banking_.hasBank(a.fundAccount, a.bankNo, a.drawType != QLatin1String("3")))
        return SimAnswer::failure(SimError::UnknownBank, a.bankNo);
    const auto balance = parseUnits(field(request, "max_balance"));
    // A cent is 100 units: 12300 passes, 12345 is refused.
    if (!balance || *balance <= 0 || *balance % 100 != 0)
        return SimAnswer::failure(SimError::BadTransferAmount);
    a.balance = *balance;
    const auto precont = dateField(request, "precont_date");
    const auto valid = dateField(request, "valid_date");
    a.occurDate = broker_.tradingDate();
    // Today is accepted and makes the booking drawable at once; the valid date may equal the
    // appointment date, which leaves a single day to draw.
    if (!precont || *precont < a.occurDate)
        return SimAnswer::failure(SimError::BadAppointment, QStringLiteral("预约日期"));
    if (!valid || *valid < *precont)
        return SimAnswer::failure(SimError::BadAppointment, QStringLiteral("有效日期"));
    a.precontDate = *precont;
    a.validDate = *valid;
    a.remark = field(request, "remark");
    std::lock_guard lock(mutex_);
    a.serialNo = nextSerial_++;
    appointments_[a.serialNo] = a;
    SimRow r;
    r[QStringLiteral("serial_no")] = QString::number(a.serialNo);
    return SimAnswer::ok({r});
}

SimAnswer SimAppointments::list(const SimRow& request) const {
    const QString account = field(request, "fund_account");
    const auto begin = dateField(request, "begin_date");
    const auto end = dateField(request, "end_date");
    if (!begin || !end || *begin > *end)
        return SimAnswer::failure(SimError::BadDate);
    const QString drawType = field(request, "draw_type");
    const QString treat = field(request, "treat_status");
    const QString bankNo = field(request, "en_bank_no");
    std::vector<SimRow> rows;
    std::lock_guard lock(mutex_);
    // The map runs in serial order, so the rows come out ascending as pageAfter requires. The
    // range is tested against the day of booking, not the appointment date.
    for (const auto& [serial, a] : appointments_) {
        if (a.fundAccount != account || a.occurDate < *begin || a.occurDate > *end)
            continue;
        // An empty filter matches everything. The status filter uses the derived status, so "4"
        // finds bookings whose stored state is still '0'.
        if ((!drawType.isEmpty() && drawType != a.drawType) || (!bankNo.isEmpty() && bankNo != a.bankNo) ||
            (!treat.isEmpty() && treat != QString(statusOf(a))))
            continue;
        rows.push_back(row(a));
    }
    const int size = int(std::clamp<qint64>(intField(request, "request_num").value_or(50), 1, 1000));
    return SimAnswer::ok(pageAfter(rows, field(request, "position_str"), size));
}

// The lock is held from the status check to the state change, so two draws of one booking can't
// both be paid.
SimAnswer SimAppointments::draw(const SimRow& request) {
    const QString account = field(request, "fund_account");
    if (!broker_.fundPasswordMatches(account, field(request, "fund_password")))
        return SimAnswer::failure(SimError::WrongFundPassword);
    const auto serial = intField(request, "serial_no");
    // The client sends the withdrawal as a negative amount.
    const auto amount = parseUnits(field(request, "occur_balance"));
    std::lock_guard lock(mutex_);
    Appointment* a = serial ? find(account, int(*serial)) : nullptr;
    if (!a)
        return SimAnswer::failure(SimError::NoSuchAppointment);
    if (statusOf(*a) != u'1')
        return SimAnswer::failure(SimError::AppointmentNotDrawable);
    if (!amount || *amount == 0 || *amount % 100 != 0)
        return SimAnswer::failure(SimError::BadTransferAmount);
    // Either sign is accepted: -50000 and 50000 units both draw 50000. Drawing less than was
    // booked still finishes the booking, and the rest can't be drawn later.
    const Units value = *amount < 0 ? -*amount : *amount;
    if (value > a->balance)
        return SimAnswer::failure(SimError::DrawExceedsBooked);
    const SimStatus paid = banking_.payOut(account, a->bankNo, value, QStringLiteral("预约取款"));
    if (!paid.ok())
        return {paid, {}};
    // Set only after the payout went through, so a refusal by the banking service leaves the
    // booking drawable.
    a->state = u'2';
    a->executeDate = broker_.tradingDate();
    return SimAnswer::ok({row(*a)});
}

SimAnswer SimAppointments::cancel(const SimRow& request) {
    const QString account = field(request, "fund_account");
    const auto serial = intField(request, "serial_no");
    std::lock_guard lock(mutex_);
    Appointment* a = serial ? find(account, int(*serial)) : nullptr;
    if (!a)
        return SimAnswer::failure(SimError::NoSuchAppointment);
    // The stored state won't do here: an expired booking is still stored as '0' but must be
    // refused.
    const QChar status = statusOf(*a);
    if (status != u'0' && status != u'1')
        return SimAnswer::failure(SimError::AppointmentNotCancellable);
    a->state = u'3';
    return SimAnswer::ok({row(*a)});
}

} // namespace sim
