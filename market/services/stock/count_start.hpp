#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// Needs "stock.manage". Starts an open count, dated now, without lines, in `warehouse_id`
// (`branch_warehouse`: "Depo bulunamadı" 404, another branch's "Bu şubeye erişiminiz yok"
// 403) or the default warehouse; commits and returns the count's columns.
nlohmann::json count_start(Ctx& ctx, const std::optional<std::string>& warehouse_id,
                           const std::string& note);

}  // namespace market::services
