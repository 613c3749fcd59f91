/*
 * Queues a history row for one price through the context, using both prices as the caller passes
 * them, so it does not matter here whether the product row already holds the new one.
 */
#include "market/services/master_data_price_history.hpp"

#include "market/core/utf8.hpp"
#include "market/db/models/master.hpp"

namespace market::services {

void record_price_change(Ctx& ctx, const db::Row& product, std::string_view field,
                         std::int64_t old_price, std::int64_t new_price, std::string_view reason) {
  // A form that sends back every price unchanged, such as 1250 for 1250, adds no rows.
  if (old_price == new_price) return;
  ctx.create(db::models::price_history(), {{"product_id", product.id()},
                                           {"field", field},
                                           {"old", old_price},
                                           {"new", new_price},
                                           {"reason", core::first_chars(reason, 120)},
                                           {"user_name", ctx.user_name}});
}

}  // namespace market::services
