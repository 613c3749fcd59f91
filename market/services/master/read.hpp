#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"
#include "market/services/master/tables.hpp"

namespace market::services {

// The most records one list returns.
inline constexpr std::int64_t MAX_LIST_ROWS = 5000;

struct ListFilter {
  std::string q;             // contained in the name or another searched column, any case
  std::int64_t limit = 500;  // held between 0 and MAX_LIST_ROWS
  std::int64_t offset = 0;   // below 0 counts as 0
  bool include_inactive = false;
  std::string kind;         // only records of this kind, where the table has kinds
  std::string category_id;  // products of this category only
};

// The table's live records that the context sees (its branch's and the organisation-wide
// ones), filtered, ordered by `sort` where the table has it and then by name, each with every
// column. Products add `stock` (current branch, or the organisation without one), `reserved`
// and `incoming` (thousandths, 0 when none) and show purchase prices only to users who may see
// costs; parties and cash accounts add `balance` (kuruş). Reads only.
nlohmann::json list_records(Ctx& ctx, const MasterTable& table, const ListFilter& filter);

// One live record of the organisation by id (core::BizError "Kayıt bulunamadı", 404,
// otherwise). Products add `stock`, `reserved`, `incoming`, `lots` (in the branch's default
// warehouse, first expiry first) and `moves` (their latest 100 stock movements in scope,
// newest first), with purchase prices and unit costs only for users who may see costs;
// parties add `balance`. Reads only.
nlohmann::json read_record(Ctx& ctx, const MasterTable& table, std::string_view id);

}  // namespace market::services
