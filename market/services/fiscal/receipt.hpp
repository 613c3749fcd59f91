#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "market/hw/fiscal/fiscal_driver.hpp"
#include "market/services/common/context.hpp"

namespace market::services {

// Issues the legal receipt of document `doc_id` on the register of the context's branch (its
// `okc` settings). The driver is chosen first: a brand without a driver is refused with its
// core::BizError (see hw::driver_for); with no register the answer is {"ok": true,
// "skipped": true} and nothing is written. Otherwise the document must be the
// organisation's ("Belge bulunamadı", 404); its full record goes to the driver's `sale`, and
// the document's `fiscal_status` becomes "basildi" when the register answered ok, else
// "hata", and `fiscal_no` the register's number, with an audit entry "mali_fis", committed
// once. A driver that throws std::exception counts as a register that failed, with the
// message "Yazar kasa hatası: {reason}". Answers {ok, fiscal_no, message}. The register
// is driven without holding the database's write lock. Calling it again for the same
// document issues another receipt; the last call decides the document's columns.
nlohmann::json fiscal_receipt(Ctx& ctx, std::string_view doc_id);

// The same with the driver in hand (nullptr: no register), for callers that chose it.
nlohmann::json fiscal_receipt(Ctx& ctx, std::string_view doc_id, hw::FiscalDriver* driver);

}  // namespace market::services
