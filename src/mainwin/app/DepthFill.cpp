/*
 * Turns a click on a depth row into an order fill. The constructor connects the frame's signal to
 * LevelPriceClickCell, which checks the preference and the contract, offers the level to a module
 * under general ordering and otherwise fills the entry panel. The static functions prepare the
 * module's text; the panel gets the clicked cell and the last price unprocessed.
 */
#include "DepthFill.h"

#include "MainFrame.h"

#include "comm/CommRouting.h"
#include "foundation/ui/PromptService.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/UserPreferences.h"
#include "mainwin/uEntryPrice.h"
#include "mainwin/uFrameLevelPrice.h"

#include <QTabWidget>
#include <charconv>
#include <cmath>

TDepthFill::TDepthFill(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {
    // The frame's LevelPrice must exist by now. The body uses parts_, because parts has already
    // been moved from.
    connect(parts_.frame.LevelPrice, &TFrameLevelPrice::LevelPriceClickCell, this,
            [this](int row) { LevelPriceClickCell(row); });
}

QString TDepthFill::LimitText(double limit) {
    if (!std::isfinite(limit) || limit <= 0)
        return QStringLiteral("0");
    char buffer[64];
    // Without a precision to_chars writes the fewest digits that read back as the same value:
    // 3500.0 gives "3500", 0.2 gives "0.2". A number too long for the buffer ends as "0".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, limit, std::chars_format::fixed);
    return ec == std::errc() ? QString::fromLatin1(buffer, int(end - buffer)) : QStringLiteral("0");
}

QString TDepthFill::LevelPrice(const QString& cell, const QString& lastPrice) {
    // Text that does not parse counts as 0, so an empty cell falls through to the last price,
    // which is checked again before it is returned.
    const auto units = [](const QString& text) { return EntryPrice::Parse(text.trimmed()).value_or(0); };
    const QString& chosen = units(cell) > EntryPrice::kStepFloor ? cell : lastPrice;
    return EntryPrice::Parse(chosen.trimmed()) ? chosen.trimmed() : QStringLiteral("0");
}

QString TDepthFill::ModuleText(const QString& contract, int row, const QString& price, const QString& upLimit,
                               const QString& downLimit) {
    // Row 5 of IF2401 at 3500 with limits 3850 and 3150 gives "IF2401;2;3500;;3850;3150;".
    const QString side = row >= 5 && row <= 9 ? QStringLiteral(";2;") : QStringLiteral(";1;");
    return contract + side + price + QStringLiteral(";;") + upLimit + QLatin1Char(';') + downLimit +
           QLatin1Char(';');
}

void TDepthFill::LevelPriceClickCell(int row) {
    TFrameLevelPrice& depth = *parts_.frame.LevelPrice;
    const QString contract = depth.FCode().trimmed();
    if (!parts_.preferences.UsePriceLink || contract.isEmpty())
        return;
    // Another trade page below kTradePages stays in front. The switch comes before the combination
    // check, so it happens even when the warning follows.
    if (parts_.frame.pcTrade->currentIndex() >= TMainFrame::kTradePages)
        parts_.frame.pcTrade->setCurrentIndex(0);
    const bool general = parts_.routing.GeneralOrdering.load();
    if (contract.contains(QLatin1Char('&')) && !general) {
        PromptService::instance().warning(QStringLiteral("请先打开通用委托界面！"), QStringLiteral("操作提示"));
        return;
    }
    const QString cell = depth.PriceCell(row);
    const QString last = depth.PriceCell(TFrameLevelPrice::kLastRow);
    const QString up = LimitText(depth.FUpLimitPrice);
    const QString down = LimitText(depth.FDownLimitPrice);
    // A false answer from the module is no error: the click goes on to the panel.
    if (general && parts_.handToModule &&
        parts_.handToModule(ModuleText(contract, row, LevelPrice(cell, last), up, down)))
        return;
    if (TEntryPanel* panel = parts_.panel())
        panel->FillFromDepth(contract, row, cell, last, up, down);
}
