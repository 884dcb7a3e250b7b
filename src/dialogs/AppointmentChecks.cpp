/*
 * Judges what was typed in the appointment dialogs and returns a verdict. Rules run in order and
 * the first that fails ends the check, so one message and one field to focus come back even when
 * several inputs are wrong. Nothing is kept between calls.
 */
#include "AppointmentChecks.h"

#include "foundation/MoneyText.h"

namespace {

using Field = TAppointmentVerdict::Field;

TAppointmentVerdict refuse(const char* message, Field focus = Field::None) {
    return {false, QString::fromUtf8(message), focus};
}

const TAppointmentVerdict kPassed{true, {}, Field::None};

} // namespace

QString AppointmentDrawType(TAppointmentKind kind) {
    switch (kind) {
    case TAppointmentKind::Manual:
        return QStringLiteral("0");
    case TAppointmentKind::BankFutures:
        return QStringLiteral("3");
    case TAppointmentKind::Electronic:
        return QStringLiteral("4");
    case TAppointmentKind::None:
        break;
    }
    return {};
}

TAppointmentVerdict CheckAppointmentQueryDates(const QDate& start, const QDate& end) {
    if (start > end)
        return refuse("查询起始日期不能大于结束日期");
    // daysTo counts the steps between dates: the 1st to the 8th gives 7 and passes, the 1st to the
    // 9th gives 8 and is refused.
    if (start.daysTo(end) > 7)
        return refuse("查询跨度不能大于7天");
    return kPassed;
}

TAppointmentVerdict CheckAppointmentBooking(const TAppointmentBookingForm& form, const QDate& today) {
    if (form.Kind == TAppointmentKind::None)
        return refuse("请选择预约类型！", Field::Kind);
    if (form.BankItem.trimmed().isEmpty())
        return refuse("尚未选择预约银行！", Field::Bank);
    if (form.BankAccount.trimmed().isEmpty())
        return refuse("银行帐号为空，预约操作不能继续进行！");
    if (form.Amount.trimmed().isEmpty())
        return refuse("请输入预约金额！", Field::Amount);
    const std::optional<std::int64_t> cents = money_text::ParseCents(form.Amount);
    if (!cents)
        return refuse("请检查预约金额输入是否符合要求！", Field::Amount);
    // Kept apart from the parse failure so that a readable zero or negative amount gets its own
    // message.
    if (*cents <= 0)
        return refuse("预约金额必须大于0！", Field::Amount);
    if (!form.Date.isValid() || form.Date < today)
        return refuse("预约日期无效(只能是今天或今天以后的日期),请重新输入！", Field::Date);
    // Date has already passed its test here, so a ValidDate on or after it cannot lie before today
    // either.
    if (!form.ValidDate.isValid() || form.ValidDate < form.Date)
        return refuse("有效日期无效(不能在预约日期之前),请重新输入！", Field::ValidDate);
    return kPassed;
}

// The password is not trimmed, so spaces count as one. Drawing exactly the booked amount passes.
TAppointmentVerdict CheckAppointmentDraw(const QString& fundPassword, const QString& amount,
                                         const QString& bookedAmount) {
    if (fundPassword.isEmpty())
        return refuse("请输入资金密码！", Field::Password);
    if (amount.trimmed().isEmpty())
        return refuse("请输入取款金额！", Field::Amount);
    const std::optional<std::int64_t> cents = money_text::ParseCents(amount);
    if (!cents || *cents <= 0)
        return refuse("取款金额必须大于0！", Field::Amount);
    // A booked amount the server gave unreadable allows nothing above 0.
    if (*cents > money_text::ParseCents(bookedAmount).value_or(0))
        return refuse("取款金额不能大于预约金额！", Field::Amount);
    return kPassed;
}
