#pragma once
// The account services' part of the session: what a request leaves for its answer (the
// phrase being set) and the paging cursors, so that paging stops when a page brings no
// rows or its cursor does not move on.

#include <QString>
#include <cstdint>

struct TAccountServiceState {
    // The reserved phrase sent with request 1057, kept until its answer.
    QString PendingIdentityInfo;
    // Bill pages: the vc_frame of the last page asked for; -1 while no paged bill runs.
    // Starting a bill (QueryBill("-1")) sets it back to -1.
    std::int64_t BillFrame = -1;
    // Transfer records: the position the running page was asked with; empty for the first
    // page. Asking the first page (QueryTransferRecords) empties it.
    QString TransferPosition;
};
