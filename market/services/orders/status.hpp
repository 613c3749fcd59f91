#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// Sets the status of quote or order `doc_id` to `status` (any of acik, onaylandi, reddedildi,
// kismi, tamam, donustu, iptal, from any status), adds audit "{doc_type}_durum" with
// "{no} → {status}", commits and returns `order_full`.
//
// Order of checks (each a core::BizError; nothing is stored on a refusal): "Geçersiz durum";
// the document ("Belge bulunamadı", 404); "Bu belge teklif / sipariş değil"; the permission
// of the stored document's type (`order_permission`, code "yetki"). The organisation's write
// lock is taken before the document is read.
nlohmann::json set_status(Ctx& ctx, std::string_view doc_id, const std::string& status);

}  // namespace market::services
