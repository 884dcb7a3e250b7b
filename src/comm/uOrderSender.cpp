/*
 * Sends entrust orders through the shared comm object, either plainly or as an asynchronous
 * function 1004 request that can carry a marker.
 */
#include "uOrderSender.h"

#include "comm/Session.h"
#include "comm/uPreParePack.h"

bool TCommOrderSender::SendEntrust(const TEntrustReqParam& order) {
    return comm_.SendEntrust(order).Ok();
}

TSendResult TCommOrderSender::SendMarkedEntrust(const TEntrustReqParam& order, int marker) {
    TRequestOptions options;
    options.Channel = TChannel::Trade;
    options.FuncNo = 1004;
    options.Mode = TWaitMode::Async;
    // Marker 0 means that the request has none.
    options.HasMarker = marker != 0;
    options.Marker = marker;
    // Stands in when the context has no session.
    static const Session empty;
    const Session& session = comm_.Context().session ? *comm_.Context().session : empty;
    return comm_.SendPacked(options,
                            [&](TBizPacker& packer) { TPreParePack::PackEntrust(packer, order, session); });
}
