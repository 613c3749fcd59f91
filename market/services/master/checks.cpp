/*
 * Tests a product or party that is about to be saved and throws on the first rule it breaks. Sent
 * values are read through `sent_text`, so a column that was left out can be told from one sent
 * blank. For a change, the product rules fall back to the stored row where nothing was sent. The
 * database is only read here, so the caller can run these checks before it touches a row.
 */
#include "market/services/master/checks.hpp"

#include "market/core/errors.hpp"
#include "market/core/text/ascii.hpp"
#include "market/db/models/master.hpp"
#include "market/services/access/password_rules.hpp"
#include "market/services/master/values.hpp"

namespace market::services {
namespace {

// The trimmed text sent for `column`, or nullopt when it was not sent.
std::optional<std::string> sent_text(const Fields& fields, std::string_view column) {
  const auto it = fields.find(column);
  if (it == fields.end() || it->second.kind() != db::ValueKind::text) return std::nullopt;
  return core::trim(it->second.as_text());
}

// The code the product is judged on. Sent text wins even when it is blank: sending "" for a stored
// barcode gives "", while leaving the key out gives the stored one.
std::string code_of(const Fields& fields, const db::Row* stored, std::string_view column) {
  if (auto sent = sent_text(fields, column)) return *sent;
  return stored ? core::trim(stored->text(column)) : "";
}

// Blank codes are skipped, so many products may go without one. The product's own id is excluded,
// otherwise sending a record back with its code unchanged would be refused as a duplicate of
// itself.
void check_unique(Ctx& ctx, const Fields& fields, const db::Row* stored, std::string_view column,
                  std::string_view kind) {
  const auto code = sent_text(fields, column);
  if (!code || code->empty()) return;
  db::Query others = ctx.q(db::models::products(), /*branch=*/false).where(column, *code);
  if (stored) others.where("id", db::Cmp::ne, stored->id());
  if (const db::RowPtr other = others.first()) {
    throw core::BizError("Bu " + std::string(kind) +
                         " başka üründe kayıtlı: " + other->text("name"));
  }
}

}  // namespace

// Leans towards requiring codes: a context without a branch, a branch that is not found and an
// absent setting all give true. A setting that is present goes through `truthy`, so false, 0, null
// and "" each switch the rule off.
bool codes_required(Ctx& ctx) {
  if (!ctx.branch_id) return true;
  const db::RowPtr branch = ctx.db.get(db::models::branches(), *ctx.branch_id);
  if (!branch) return true;
  const nlohmann::json& settings = branch->json("settings");
  const auto it = settings.find("barkod_zorunlu");
  return it == settings.end() || truthy(*it);
}

void check_product(Ctx& ctx, const Fields& fields, const db::Row* stored) {
  if (!stored) {
    const auto name = sent_text(fields, "name");
    if (!name || name->empty()) throw core::BizError("Ürün adı zorunlu");
  }
  // One code of the two is enough: a blank barcode passes while the GTIN is filled.
  if (codes_required(ctx) && code_of(fields, stored, "barcode").empty() &&
      code_of(fields, stored, "gtin").empty()) {
    throw core::BizError(
        "Barkod veya karekod (GTIN) zorunlu. Barkodu yoksa \"Barkod üret\" ile dükkan barkodu "
        "oluşturun.");
  }
  check_unique(ctx, fields, stored, "barcode", "barkod");
  check_unique(ctx, fields, stored, "gtin", "GTIN");
}

void check_party(const Fields& fields) {
  const auto tc = sent_text(fields, "tc_no");
  if (!tc || tc->empty()) return;
  // The size counts bytes, which equals characters once all are decimal digits.
  if (tc->size() != 11 || !only_decimal_digits(*tc)) {
    throw core::BizError("TC kimlik no 11 haneli olmalı");
  }
}

}  // namespace market::services
