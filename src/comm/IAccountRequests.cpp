/*
 * Passes the call straight through; result and returned answer are the client's.
 */
#include "IAccountRequests.h"

#include "foundation/BizPacket.h"
#include "uFuturesK3Comm.h"

std::unique_ptr<TBizUnpacker> TAccountRequestsOnBus::SendQueryAgentGroup(TSendResult* result) {
    return comm_.SendQueryAgentGroup(result);
}
