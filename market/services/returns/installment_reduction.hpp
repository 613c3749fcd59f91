#pragma once

#include <cstdint>
#include <string>

#include "market/services/common/context.hpp"

namespace market::services {

// A return to the customer's account lowers what the sale still asks to be paid.
//
// `reduce_installments` takes up to `amount` kuruş off the open part (`amount` − `paid`) of
// sale `sale_id`'s instalments (any branch, not deleted), latest due first (then highest
// number first), lowering each one's `amount` and adding what it took to its `returned`.
// Returns what it took in all: less than `amount` when less was open.
//
// `restore_installments` undoes such a reduction when the return is cancelled: it gives back
// up to `amount` kuruş to the instalments that carry a `returned` part, earliest due first
// (the reverse of the order they were reduced in), raising `amount` and lowering `returned`
// by what each gets. Instalments paid meanwhile are open again by what they get back.
//
// Both change rows through the context's session and commit nothing. `amount` ≥ 0.
std::int64_t reduce_installments(Ctx& ctx, const std::string& sale_id, std::int64_t amount);
void restore_installments(Ctx& ctx, const std::string& sale_id, std::int64_t amount);

}  // namespace market::services
