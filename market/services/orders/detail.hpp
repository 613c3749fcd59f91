#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// Document `doc_id` of the organisation as the database holds it: every column, `lines`
// (ordered by `sort`, each with `open` = max(qty − delivered, 0) and a null `cost` unless the
// context holds `price.view_cost`) and `related`: the not-cancelled documents of the context's
// branch that name it in `order_id`, oldest first, each {id, no, doc_type, date, total}. A
// missing, foreign or deleted document throws core::BizError "Belge bulunamadı" (404).
// Reads only.
nlohmann::json order_full(Ctx& ctx, std::string_view doc_id);

}  // namespace market::services
