#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

namespace market::services {

// Marks document `doc_id` as reported to (or otherwise handled by) the Ministry's system:
// `body` {`kind`: "bku" (default; any other word means the fertiliser system, "gts"),
// `status` (default "bildirildi"; any word is stored), `ref` (replaces the stored reference
// when non-empty)}. Requires `regulatory.manage` (403), then the document ("Belge bulunamadı",
// 404). Adds the audit entry "bku_bildirim" or "gts_bildirim" with the document number, the
// status and the reference as sent, commits, and returns every column of the document.
nlohmann::json mark_regulatory(Ctx& ctx, std::string_view doc_id, const nlohmann::json& body);

// The reporting queue of the context's branch (with documents that belong to no branch),
// newest first, at most 1000, each as `doc_full`:
// - "bekliyor": documents waiting to be reported (BKÜ or GTS "bekliyor" or "iptal_bekliyor"),
//   cancelled ones included, since a cancellation must be reported too;
// - "hepsi": documents that are not cancelled and have a reporting status other than "yok";
// - any other word: documents that are not cancelled with that BKÜ or GTS status.
nlohmann::json regulatory_queue(Ctx& ctx, std::string_view status);

}  // namespace market::services
