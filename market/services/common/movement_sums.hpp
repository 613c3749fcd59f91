#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "market/services/common/context.hpp"

// Stock, balances and lots are sums of their movements, leaving out deleted ones (a cancelled
// document's movements are marked deleted). Balances are one aggregate query over their
// movement table; stock and lots read the per-lot sums the database keeps of `stock_moves`
// (`db/stock_lot_sums.hpp`), so their cost does not grow with a product's history.
namespace market::services {

// Stock of one product in thousandths: in `warehouse_id` when given, else in the context's
// branch, else (no branch) in the whole organisation.
std::int64_t stock_of(Ctx& ctx, const std::string& product_id,
                      const std::optional<std::string>& warehouse_id = std::nullopt);

// Product id → stock in thousandths, with the scope of `stock_of`, for every product that
// has movements in it.
std::map<std::string, std::int64_t> stock_map(
    Ctx& ctx, const std::optional<std::string>& warehouse_id = std::nullopt);

// The same for `product_ids` only: what reading a page of products needs, read through the
// sums of those products rather than the whole branch's.
std::map<std::string, std::int64_t> stock_map_of(Ctx& ctx,
                                                 const std::vector<std::string>& product_ids);

struct Lot {
  std::string lot;   // empty when none
  std::string skt;   // expiry date YYYY-MM-DD, empty when none
  std::int64_t qty;  // remaining thousandths; negative for an oversold lot

  bool operator==(const Lot&) const = default;
};

// The product's lots in one warehouse, first expiry first (no expiry after every date, then
// by lot text); lots whose movements add up to exactly 0 are left out.
std::vector<Lot> lots_of(Ctx& ctx, const std::string& product_id, const std::string& warehouse_id);

// A party's balance in kuruş over every branch (positive: the party owes the shop).
std::int64_t party_balance(Ctx& ctx, const std::string& party_id);

// Party id → balance in kuruş for every party with ledger entries.
std::map<std::string, std::int64_t> balances(Ctx& ctx);

// Cash account id → balance in kuruş for every account with movements, over every branch.
std::map<std::string, std::int64_t> account_balances(Ctx& ctx);
// The same from the movements dated up to the end of `day` (YYYY-MM-DD): the balances as
// that day closed.
std::map<std::string, std::int64_t> account_balances_until(Ctx& ctx, const std::string& day);

// Product id → quantity still open on customer orders (`reserved_map`) or supplier orders
// (`incoming_map`): qty − delivered over the open, partly delivered or approved orders of the
// context's branch (of the organisation when it has none); zero sums are left out.
std::map<std::string, std::int64_t> reserved_map(Ctx& ctx);
std::map<std::string, std::int64_t> incoming_map(Ctx& ctx);

}  // namespace market::services
