/*
 * Reads the sale switches from the settings of the context's branch. Without a branch, or when it
 * is not found, is deleted or holds settings that are not an object, the defaults of
 * `SaleSettings` come back and nothing is refused.
 */
#include "market/services/trade/sale_settings.hpp"

#include "market/db/models/master.hpp"

namespace market::services {
namespace {

// Only a JSON `true` switches a flag on; a missing key, 1 or the text "true" gives false.
bool flag(const nlohmann::json& settings, const char* key) {
  const auto it = settings.find(key);
  return it != settings.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

SaleSettings sale_settings(Ctx& ctx) {
  SaleSettings out;
  if (!ctx.branch_id) return out;
  db::RowPtr branch = ctx.db.get(db::models::branches(), *ctx.branch_id);
  if (!branch || branch->boolean("deleted")) return out;
  const nlohmann::json& settings = branch->json("settings");
  if (!settings.is_object()) return out;
  out.eksi_stok = flag(settings, "eksi_stok");
  out.satis_barkod_zorunlu = flag(settings, "satis_barkod_zorunlu");
  out.mevzuat_kayit_zorunlu = flag(settings, "mevzuat_kayit_zorunlu");
  out.tc_zorunlu = flag(settings, "tc_zorunlu");
  out.terazi = core::scale::settings_from(settings.value("terazi", nlohmann::json()));
  return out;
}

}  // namespace market::services
