#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// The current branch's details and settings, with its organisation's details. The
// integration settings (`entegrasyon`, with their secrets) are never shown or written here.
namespace market::services {

// The context's branch with every column, its `settings` without `entegrasyon`, and `org`: the
// organisation's columns, or null when it has no row in this database. A context without a
// branch, or a missing branch: core::BizError "Şube bulunamadı", 404. Reads only.
nlohmann::json read_branch(Ctx& ctx);

// The value under `key` of the context's branch settings (a device's section such as
// "terazi" or "okc"), or null when the settings have none. A context without a branch, or a
// missing branch: core::BizError "Şube bulunamadı", 404. Reads only.
nlohmann::json branch_setting(Ctx& ctx, std::string_view key);

// Needs "settings.manage". Stores the branch fields present in `body` (`name`, `address`,
// `city`, `district`, `phone`, `bayi_izin_no`, `gln`, `sorumlu_yonetici`,
// `sorumlu_diploma_no`, `recete_yetki_no`, `receipt_footer`; null as empty); merges a
// `settings` object key by key into the stored settings (each key replaced whole,
// `entegrasyon` ignored); for an owner or the operator, when the organisation has a row here,
// stores `name`, `legal_name`, `tax_office`, `tax_no`, `phone` and `email` of an `org` object
// (null as empty), which is otherwise ignored. `settings` or `org` that are not objects are
// refused with core::BizError (400). Audit "ayarlar", commit, and the reply of `read_branch`.
nlohmann::json save_branch(Ctx& ctx, const nlohmann::json& body);

}  // namespace market::services
