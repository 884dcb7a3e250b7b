#include "AccountServiceFunctions.h"

#include "SimAccountServices.h"

namespace sim {

const std::vector<int>& accountServiceFunctions() {
    static const std::vector<int> kFunctions = {201,  418,  452,  1008, 1011, 1012, 1013, 1017, 1051,
                                                1052, 1053, 1056, 1057, 1058, 1063, 1064, 1065, 1505,
                                                1507, 1521, 1525, 1527, 1532, 1534, 1535};
    return kFunctions;
}

namespace {

unsigned guardOf(int functionNo) {
    switch (functionNo) {
    case 1058:
        // The member check names another account and its own password; the service checks both.
        return GuardNone;
    case 201:  // the current password of the kind being changed is checked by the change
    case 418:  // the history of transfers carries no password
    case 1056: // the fund-password check carries the fund password instead
        return GuardSession | GuardCheckField;
    case 1534:
        return GuardSession;
    default:
        return GuardFull;
    }
}

} // namespace

void registerAccountServices(TradeDispatch& table, SimAccountServices& services) {
    for (int fn : accountServiceFunctions()) {
        table.set(fn, guardOf(fn), [&services, fn](const TradeCall& call, AnswerBody& answer) {
            const SimRow request = call.request.rows.isEmpty() ? SimRow() : call.request.rows.first();
            const std::optional<SimAnswer> result = services.answer(fn, request);
            if (!result) {
                answer.fail(int(TradeCheckError::UnknownFunction),
                            tradeCheckErrorText(TradeCheckError::UnknownFunction) +
                                QStringLiteral("[%1]").arg(fn));
                return;
            }
            if (!result->status.ok()) {
                answer.fail(result->status.errorNo, result->status.errorInfo);
                return;
            }
            for (const SimRow& row : result->rows) {
                answer.newRow();
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    answer.set(it.key(), it.value());
            }
        });
    }
}

} // namespace sim
