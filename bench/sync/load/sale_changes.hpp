#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "market/core/time/hlc.hpp"

namespace market::bench {

// Where a simulated till books its sales: its organisation, branch, warehouse and cash
// drawer, and the products it sells.
struct Till {
  std::string org_id;
  std::string branch_id;
  std::string warehouse_id;
  std::string cash_account_id;
  std::vector<std::string> product_ids;
};

// The change objects a shop computer pushes after one cash sale of every product of `till`:
// the document, a line and a stock movement per product, the cash movement and the audit
// entry, each with a fresh id and a value of `clock`. Safe from any thread when each thread
// has its own clock.
nlohmann::json sale_changes(const Till& till, core::hlc::Clock& clock);

}  // namespace market::bench
