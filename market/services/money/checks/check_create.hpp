#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// The largest face value taken, in kuruş (a thousand billion lira): far beyond any real
// cheque, and small enough that no party's or account's sum of such items leaves 64 bits.
inline constexpr std::int64_t MAX_CHECK_AMOUNT = 100'000'000'000'000;

struct CheckRequest {
  std::optional<std::string> party_id;
  nlohmann::json amount;  // kuruş, as sent: a number or a text of one
  std::string due_date;   // YYYY-MM-DD
  std::string direction = "alinan";
  std::string kind = "cek";
  std::string serial_no, bank, branch_name, drawer, guarantor, note;
};

// Records a cheque or promissory note received from (`alinan`) or given to (`verilen`) a
// party, in one commit: the item (status `portfoy` or `verildi`, dated now, `drawer`
// defaulting to the party's name), its ledger entry on the party (− amount for a received
// item, which pays like a collection, + amount for a given one; due on the item's due date)
// and, for a received item, the settlement of the party's open instalments earliest due
// first (`settle_installments`), with the audit entry "{kind}_{direction}".
//
// Refusals, in this order, store nothing (core::BizError, 400 unless stated): "Bu işlem için
// yetkiniz yok: Çek / senet yönetimi" (403) without "check.manage"; "Cari bulunamadı" (404);
// "Tutar kuruş cinsinden tam sayı olmalı" for an amount that is not a whole number;
// "Tutar çok büyük" above MAX_CHECK_AMOUNT; "Tutar ve vade tarihi zorunlu" for an amount not
// above 0 or no due date; "Vade tarihi geçersiz: {text} (YYYY-AA-GG olmalı)" for a due date
// that is not a calendar date; "Çek/senet türü cek veya senet olmalı"; "Çek/senet yönü
// alinan veya verilen olmalı". Returns the item's columns.
nlohmann::json check_create(Ctx& ctx, const CheckRequest& request);

}  // namespace market::services
