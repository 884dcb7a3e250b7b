/*
 * Turns contract answers into session data, files and order-window updates. The contract list
 * arrives in pages: rows become text lines held by the session, a full page asks for the next
 * through the trade window, and the last page saves the whole list. Combination codes are saved
 * from a single answer. A contract check is read into one record and offered to one window, picked
 * by the panel's state when the answer arrives; the price check uses the same state and the
 * session's contract lines to show amounts. The methods are static, so what must last between
 * answers lives in the session and the windows.
 */
#include "uRecvContracts.h"

#include "comm/IMainWindowLink.h"
#include "comm/IOrderPanelSink.h"
#include "comm/ITradeWindowSink.h"
#include "comm/Session.h"
#include "comm/uAnswerFields.h"
#include "comm/uContractList.h"
#include "comm/uRCTradeProc.h"
#include "foundation/BizPacket.h"
#include "foundation/uTranslation.h"

#include <cmath>

using namespace AnswerFields;

namespace {

QString msg(const char* text) {
    return TranslateText(QString::fromUtf8(text), kTransMsg);
}

// The catalogue's failure text of the answer's number followed by a reason of our own.
void reportFailureReason(const TTradeAnswerContext& c, const TReplyAnswer& answer, const QString& reason) {
    // A number without a catalogue entry still gets its message: the reason then stands alone and
    // goes to ShowReturnMsg.
    const TReplyCatalogueEntry* entry = TProcessRecvData::CatalogueEntry(answer.FuncNo);
    const QString text = (entry ? msg(entry->FailureText) : QString()) + reason;
    if (entry && entry->FailureForm == TReportForm::HintLine)
        c.replies->ShowHint(-1, TProcessRecvData::ShownReceiveTime(answer.FuncNo, answer.RecvTime), text);
    else
        c.replies->MainWindow().ShowReturnMsg(0, text);
}

// An absent or unreadable price gives an empty text and a value of 0, so only the text tells it
// from a real price of 0.
QString priceText(TBizUnpacker& answer, const char* name, double* value = nullptr) {
    const auto v = number(answer, name);
    if (value)
        *value = v.value_or(0);
    return v ? ContractList::formatGeneral(*v) : QString();
}

// An answer applies to a window only when it is about that window's contract. A failed
// answer carries no contract; it applies to the window it is routed to.
bool isFor(const TContractCheckAnswer& a, bool failed, const QString& contract) {
    // Only a failed answer may lack a code. A successful one without a code matches no window, not
    // even one whose contract is empty.
    if (failed && a.ContractCode.isEmpty())
        return true;
    return !a.ContractCode.isEmpty() && a.ContractCode.compare(contract.trimmed(), Qt::CaseInsensitive) == 0;
}

void dropped(const TTradeAnswerContext& c, const TContractCheckAnswer& a, const QString& contract) {
    c.replies->MainWindow().WriteLog(
        0,
        QStringLiteral("合约检查应答(%1)不属于当前合约(%2)，已忽略").arg(a.ContractCode, contract.trimmed()));
}

// The price a new order would meet on the other side of the book: side 1 takes the lowest sale
// price, side 2 the highest buy price, and any other side gets an empty text.
QString oppositePrice(const TContractCheckAnswer& a, int side) {
    return side == 1 ? a.SaleLow : side == 2 ? a.BuyHigh : QString();
}

} // namespace

// Each handler holds its own copy of the context, so the caller's context may go away, but the
// objects it points to must outlive the registration.
void TRecvContracts::Register(TProcessRecvData& replies, const TTradeAnswerContext& context) {
    replies.RegisterHandler(1510, [context](TReplyAnswer& a) { RecvQueryBailInfo(context, a); });
    replies.RegisterHandler(1533, [context](TReplyAnswer& a) { RecvQueryArbiContracts(context, a); });
    replies.RegisterHandler(1002, [context](TReplyAnswer& a) { RecvCheckContract(context, a); });
    replies.RegisterHandler(1003, [context](TReplyAnswer& a) { RecvCheckEntrustPrice(context, a); });
}

void TRecvContracts::RecvQueryBailInfo(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    if (!c.session)
        return;
    if (answer.Status != 0) {
        c.replies->ReportFailure(answer);
        return;
    }
    TBizUnpacker& rows = answer.Unpacker;
    int count = 0;
    QString cursor;
    // The columns are looked up once, before the loop, rather than by name for each row. The order
    // of these names must match the numbers table below, which pairs name, column and target by
    // index.
    const char* const numberNames[] = {"futu_price_step", "hold_unit", "limited_amount", "open_bail_ratio",
                                       "drop_unit"};
    const TBizField* numberFields[std::size(numberNames)];
    for (std::size_t i = 0; i < std::size(numberNames); ++i)
        numberFields[i] = column(rows, numberNames[i]);
    const TBizField* exchType = column(rows, "futu_exch_type");
    const TBizField* contractCode = column(rows, "contract_code");
    const TBizField* contractName = column(rows, "contract_name");
    const TBizField* amountPerHand = column(rows, "amount_per_hand");
    const TBizField* positionStr = column(rows, "futu_position_str");
    for (rows.First(); !rows.Eof(); rows.Next()) {
        TContractFields contract;
        contract.ExchType = text(exchType);
        contract.ContractCode = rawText(contractCode);
        contract.ContractName = text(contractName);
        contract.AmountPerHand = rawText(amountPerHand);
        const struct {
            const char* name;
            const TBizField* field;
            double* target;
        } numbers[] = {{numberNames[0], numberFields[0], &contract.PriceStep},
                       {numberNames[1], numberFields[1], &contract.HoldUnit},
                       {numberNames[2], numberFields[2], &contract.LimitedAmount},
                       {numberNames[3], numberFields[3], &contract.OpenBailRatio},
                       {numberNames[4], numberFields[4], &contract.DropUnit}};
        for (const auto& n : numbers) {
            // One unreadable number stops the whole list, and the message names the contract and
            // the field. Lines of earlier rows are already in the session, but the return skips
            // the save and ContractListLoaded.
            const auto v = number(n.field);
            if (!v) {
                // The list stays as far as it came; no further page, no file.
                reportFailureReason(
                    c, answer,
                    msg("合约%1的%2不是数字").arg(contract.ContractCode.trimmed(), QLatin1String(n.name)));
                return;
            }
            *n.target = *v;
        }
        c.session->appendContractLine(ContractList::formatLine(contract));
        // Overwritten by each row, so after the loop it holds the position of the page's last row,
        // which is where the next page starts.
        cursor = text(positionStr);
        ++count;
    }

    // A page of 200 rows or more is taken as full and may have a successor; 199 rows or fewer end
    // the list. The count is of this page alone, not of all the lines gathered so far.
    if (count > 199) {
        // A cursor the list has already asked with would ask the same page for ever.
        if (!cursor.isEmpty() && c.session->noteContractPageCursor(cursor)) {
            if (c.window)
                c.window->QueryBailInfo(cursor);
            // The file is written only once the list has ended, so a page with a successor leaves
            // here before the save.
            return;
        }
        // The list ends with what came; the user is told it may be short.
        const QString text = msg("合约列表分页位置未前进，列表到此结束：") + cursor;
        c.replies->MainWindow().WriteLog(0, text);
        c.replies->MainWindow().ShowReturnMsg(0, text);
    }

    // Reached by a short page and by a list that stopped on a repeated or empty cursor; both save
    // all the lines the session has gathered.
    const QString folder = c.accountFolder ? c.accountFolder() : QString();
    QString error;
    const QString path = ContractList::bailInfoPath(folder);
    if (folder.isEmpty() || !ContractList::saveLines(path, c.session->contractLines(), &error))
        c.replies->MainWindow().ShowReturnMsg(0, msg("文件写入失败：") + path + u' ' + error);
    // Sent even when the file could not be written, since the lines are in the session either way.
    if (c.window)
        c.window->ContractListLoaded();
}

void TRecvContracts::RecvQueryArbiContracts(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    if (answer.Status != 0) {
        c.replies->ReportFailure(answer);
        return;
    }
    c.replies->ClearStatusLine();
    TBizUnpacker& rows = answer.Unpacker;
    QStringList codes;
    QString exchType;
    const TBizField* codeField = column(rows, "arbicontract_id");
    const TBizField* exchTypeField = column(rows, "futu_exch_type");
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString code = text(codeField);
        // One code per line: a code holding a line break would add lines of its own.
        if (code.contains(u'\r') || code.contains(u'\n') || code.contains(QChar(0)))
            c.replies->MainWindow().WriteLog(0, QStringLiteral("组合合约代码含换行，已忽略"));
        else
            codes << code;
        // The last row's exchange names the file for all the codes, so the answer is taken to be
        // about one exchange. A row whose code was skipped still counts here.
        exchType = text(exchTypeField);
    }
    // An answer without usable codes leaves an existing file as it is; the window is refreshed all
    // the same.
    if (!codes.isEmpty()) {
        const QString folder = c.accountFolder ? c.accountFolder() : QString();
        const QString path = ContractList::arbiContractsPath(folder, exchType);
        QString error;
        if (path.isEmpty() || folder.isEmpty())
            reportFailureReason(c, answer, msg("交易所代码无效：") + exchType);
        else if (!ContractList::saveLines(path, codes, &error))
            c.replies->MainWindow().ShowReturnMsg(0, msg("文件写入失败：") + path + u' ' + error);
    }
    if (c.window)
        c.window->RefreshArbiContracts();
}

// Reads without judging: absent fields come out empty or 0, and the caller decides by the contract
// code whether the record is used. The record keeps a pointer to the answer, so it must not
// outlive it.
TContractCheckAnswer TRecvContracts::ReadContractCheck(TBizUnpacker& answer) {
    TContractCheckAnswer a;
    a.Answer = &answer;
    a.ContractCode = text(answer, "contract_code");
    a.ExchType = text(answer, "futu_exch_type");
    const auto step = number(answer, "futu_price_step");
    a.PriceStepValue = step.value_or(0);
    a.PriceStep = step ? ContractList::formatGeneral(*step) : QString();
    // The step in whole thousandths: 0.2 gives 200 and 0.01 gives 10. It stays 1 when the step is
    // absent, not finite or too large, because the bound keeps the rounded value within an int.
    a.PriceStepThousandths = 1;
    if (step && std::isfinite(*step) && std::fabs(*step * 1000) < 2147483647.0)
        a.PriceStepThousandths = int(std::lround(*step * 1000));
    a.UpLimit = priceText(answer, "uplimited_price", &a.UpLimitValue);
    a.DownLimit = priceText(answer, "downlimited_price", &a.DownLimitValue);
    a.BuyHigh = priceText(answer, "buy_high_price");
    a.SaleLow = priceText(answer, "sale_low_price");
    a.LastPrice = priceText(answer, "futu_last_price");
    a.OpenPrice = priceText(answer, "futu_open_price");
    a.PreSquarePrice = priceText(answer, "pre_square_price");
    a.BuyHighAmount = text(answer, "buy_high_amount");
    a.SaleLowAmount = text(answer, "sale_low_amount");
    a.EnableBalance = text(answer, "enable_balance");
    a.BuyAmount = text(answer, "buy_amount");
    a.SaleAmount = text(answer, "sale_amount");
    return a;
}

// The order of the tests below is the priority among windows that may be waiting at once. The
// first that holds takes the answer, and if the contract does not match, the answer is dropped
// rather than offered to the next window.
void TRecvContracts::RecvCheckContract(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    if (!c.panel)
        return;
    const TOrderWindowsState state = c.panel->OrderWindowsState();
    const bool failed = answer.Status != 0;
    const TContractCheckAnswer a = ReadContractCheck(answer.Unpacker);

    // Each window takes only an answer about its own contract: an answer that arrives late,
    // after the window moved on or another window began to wait, is dropped.
    const auto route = [&](const QString& contract, auto&& apply) {
        if (isFor(a, failed, contract))
            apply();
        else
            dropped(c, a, contract);
    };

    // A lookup wants only the exchange, so it comes first and keeps the answer away from the other
    // windows. A failed answer passes an empty exchange if it carries none.
    if (state.ExchangeLookup) {
        route(state.LookupContract, [&] { c.panel->SetLookupExchange(a.ExchType); });
        return;
    }
    if (state.MiniEntrustShowing) {
        route(state.MiniContract, [&] { c.panel->MiniShowContractCheck(!failed, a); });
        return;
    }
    // Lookup and mini window have dealt with their own failures above. Any other failure goes to
    // the panel here, so the branches below can rely on a successful check.
    if (failed) {
        route(state.PanelContract, [&] {
            c.panel->PanelContractCheckFailed();
            c.replies->ReportFailure(answer);
        });
        return;
    }
    if (state.ModiPriceShowing) {
        route(state.ModiPriceContract, [&] { c.panel->ModiPriceSetLimits(a); });
        return;
    }
    if (state.ReverseOpenPending) {
        // The price comes from the opposite side of the book: a pending side of 1 with a lowest
        // sale price of 3520 hands over 3520.
        route(state.ReverseOpenContract,
              [&] { c.panel->ReverseOpenApplyCheck(oppositePrice(a, state.ReverseOpenSide), a); });
        return;
    }
    if (state.LockPending) {
        route(state.LockContract, [&] { c.panel->LockApplyCheck(oppositePrice(a, state.LockSide), a); });
        return;
    }
    route(state.PanelContract, [&] { c.panel->PanelApplyContractCheck(a); });
}

void TRecvContracts::RecvCheckEntrustPrice(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    // Without a panel the default state stands in, so failures and successes are still reported
    // and only the amounts are left out.
    const TOrderWindowsState state = c.panel ? c.panel->OrderWindowsState() : TOrderWindowsState{};
    if (answer.Status != 0) {
        if (state.MiniEntrustShowing && c.panel)
            c.panel->MiniSetHint(0, TProcessRecvData::ServerErrorText(answer.Unpacker).trimmed());
        else
            c.replies->ReportFailure(answer);
        return;
    }
    const auto available = integer(answer.Unpacker, "enable_amount");
    const auto maximum = integer(answer.Unpacker, "max_entrust_amount");
    // Both amounts must be readable before success is reported; otherwise the user would see a
    // success with no amounts to go with it.
    if (!available || !maximum) {
        reportFailureReason(c, answer, msg("应答中的可下单量不是整数"));
        return;
    }
    c.replies->ReportSuccess(answer);
    if (!c.panel || !c.session)
        return;
    const bool mini = state.MiniEntrustShowing;
    const QString contract = mini ? state.MiniContract : state.PanelContract;
    const QString direction = mini ? state.MiniDirection : state.PanelDirection;
    // The unit depends on contract and direction and comes from the list gathered by 1510. A
    // contract not in the list gets a unit of 1.
    const auto line = ContractList::findLine(c.session->contractLines(), contract);
    const int unit = line ? ContractList::tradingUnit(*line, direction) : 1;
    // Only the available amount is fitted to the unit; the maximum is shown as the server sent it.
    const long long shown = ContractList::roundDownToUnit(*available, unit);
    if (mini)
        c.panel->MiniShowAmounts(shown, *maximum);
    else
        c.panel->PanelShowAmounts(shown, *maximum);
}
