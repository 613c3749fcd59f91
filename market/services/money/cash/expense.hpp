#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

struct ExpenseRequest {
  std::optional<std::string> account_id;
  std::optional<std::int64_t> amount;  // kuruş
  std::optional<std::string> category_id;
  std::string direction;            // "gelir" or "gider"; empty: the category's, else "gider"
  std::string method;               // empty counts as "nakit"
  std::optional<std::string> date;  // empty: now
  std::string description;
};

// An income (`gelir`, money in) or expense (`gider`, money out) voucher of a cash account of
// the request's branch (`branch_account`), in one commit: one cash movement of the direction
// with the category, described by the request, else the category's name, else the direction
// word, and the audit entry named by the direction. Returns {"ok": true}.
//
// Refusals, storing nothing: the "cash.manage" permission error; "Hesap bulunamadı" (404, also
// for no account) or "Hesap bu şubenin değil" (403); "Tutar girin" for an amount not above 0;
// "Kategori bulunamadı" (404); "Geçersiz yön: {direction} (gelir veya gider olmalı)"; a date
// `movement_date` refuses; a method the movement does not take.
nlohmann::json expense(Ctx& ctx, const ExpenseRequest& request);

}  // namespace market::services
