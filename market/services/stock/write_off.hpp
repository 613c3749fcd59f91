#pragma once

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// The write-off document (type "deaktivasyon") of a wastage or destruction movement of a
// plant-protection product, queued in the session and waiting to be reported ("bekliyor").
// Numbered "D-" and the first eight characters of the movement's id; its party name is the
// movement kind in capitals ("FIRE" for "fire", else "IMHA"). The caller links the movement to it
// through `doc_id`, so that cancelling the document takes the movement back.
db::RowPtr create_write_off(Ctx& ctx, const db::Row& move);

}  // namespace market::services
