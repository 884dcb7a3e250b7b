/*
 * Runs the date rules one after another and returns the first refusal, so the order of the checks
 * decides which message appears.
 */
#include "HistoryChecks.h"

QString ValidateHistoryDates(THistoryKind kind, const QDate& start, const QDate& end, int tradingDate) {
    const QString endNotBefore = QStringLiteral("查询结束日期不能大于等于当前日期");
    // The transfers look at the end date first.
    if (kind == THistoryKind::Transfers && tradingDate > 0 && DateNumber(end) >= tradingDate)
        return endNotBefore;
    if (start > end)
        return QStringLiteral("查询起始日期不能大于结束日期");
    // The difference may be exactly 7: 1 to 8 March passes, 1 to 9 March is refused.
    if (start.daysTo(end) > 7)
        return QStringLiteral("查询跨度不能大于7天");
    if (kind != THistoryKind::Transfers && tradingDate > 0) {
        if (DateNumber(start) >= tradingDate)
            return QStringLiteral("查询起始日期不能大于等于当前日期");
        if (DateNumber(end) >= tradingDate)
            return endNotBefore;
    }
    return {};
}
