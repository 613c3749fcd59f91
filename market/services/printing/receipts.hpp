#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// Receipts of the shop computer's printer, for the context's branch (its `printer` settings
// and its name, address, phone, dealer permit and footer). Nothing is written: a failed print
// can simply be repeated. Each call blocks its thread while the printer takes the stream (at
// most the printer time-out per step). A context without a branch, or a missing branch:
// core::BizError "Şube bulunamadı", 404.
namespace market::services {

// Prints document `doc_id` of the organisation (its `doc_full` record) on the branch's
// printer at its width, opening the drawer when the settings' `drawer` is set. Refuses with
// core::BizError "Fiş yazıcısı ayarlı değil (Ayarlar → Donanım)" when the settings have no
// `type`, "Belge bulunamadı" (404) for a missing document, and "Yazıcıya ulaşılamadı:
// {reason}" when the receipt cannot be built or sent.
void print_document(Ctx& ctx, std::string_view doc_id);

// Prints the test receipt (hw::test_receipt_document) on the printer of `printer` when it is
// a non-empty object, else on the branch's printer (an empty one being a network printer
// without address); never opens the drawer. Refuses "Yazıcıya ulaşılamadı: {reason}".
void print_test(Ctx& ctx, const nlohmann::json& printer);

}  // namespace market::services
