#pragma once
// The checks of the appointment dialogs, without widgets: the query dates, the booking and
// the drawing. Amounts are plain decimal text compared in cents. Messages are untranslated.

#include <QDate>
#include <QString>
#include <cstdint>

// The kinds of cbbFundPretype, by index.
enum class TAppointmentKind { None = -1, Manual = 0, BankFutures = 1, Electronic = 2 };

struct TAppointmentVerdict {
    bool Ok = false;
    QString Message;
    enum class Field { None, Kind, Bank, Amount, Date, ValidDate, Password } Focus = Field::None;
};

// The DrawType of a kind: "0" manual, "3" bank-futures, "4" electronic; empty for none.
QString AppointmentDrawType(TAppointmentKind kind);
// Both query dates: "查询起始日期不能大于结束日期", "查询跨度不能大于7天" (error icon).
TAppointmentVerdict CheckAppointmentQueryDates(const QDate& start, const QDate& end);

struct TAppointmentBookingForm {
    TAppointmentKind Kind = TAppointmentKind::None;
    QString BankItem; // "bank_no bank_name"
    QString BankAccount;
    QString Amount;
    QString Remark;
    QDate Date;
    QDate ValidDate;
};
// The booking check in its order; today: the local date of the check.
TAppointmentVerdict CheckAppointmentBooking(const TAppointmentBookingForm& form, const QDate& today);

// The drawing check: fund password and amount against the booked amount (text without
// thousands separators).
TAppointmentVerdict CheckAppointmentDraw(const QString& fundPassword, const QString& amount,
                                         const QString& bookedAmount);
