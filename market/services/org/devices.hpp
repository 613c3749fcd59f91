#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "market/db/session.hpp"
#include "market/services/common/context.hpp"

// Shop computers of an organisation as the cloud knows them: pairing codes, revocation and
// the pairing itself.
namespace market::services {

// Validity of a pairing code issued from the panel, in minutes.
inline constexpr std::int64_t PAIR_MINUTES = 30;

// The current UTC time, `minutes` on, in the form of pairing expiries:
// "YYYY-MM-DDTHH:MM:SS.ffffff+00:00". Texts of this form compare as their instants.
std::string pair_time_text(std::int64_t minutes = 0);

// Inserts a waiting device row of `branch_id` with the hash of a new 8-character code, its
// expiry and a new clock node ("h" and 7 hexadecimal digits), and commits. Returns
// {device_id, code (shown as "ABCD-EFGH"), expires, minutes}. The caller has checked the
// organisation and branch.
nlohmann::json new_pair_code(db::Session& session, const std::string& org_id,
                             const std::string& branch_id, const std::string& name,
                             std::int64_t minutes = PAIR_MINUTES);

// The panel's request for a code: needs `device.manage`; outside the cloud refuses 400
// "Eşleştirme kodu bulut panelinden alınır"; `branch_id` (default the context's branch) must
// be a live branch of the organisation, else 404 "Şube bulunamadı"; `name` defaults to
// "Dükkan bilgisayarı". A user limited to one branch issues codes for that branch only, and
// revokes only its devices (403 "Bu şubeye erişiminiz yok").
nlohmann::json issue_pair_code(Ctx& ctx, const std::string& branch_id, const std::string& name);

// Needs `device.manage`; a device that does not exist or belongs to another organisation is
// 404; otherwise it is revoked for good (its token and code are refused from then on) and
// committed. Returns {ok: true}.
nlohmann::json revoke_device(Ctx& ctx, const std::string& device_id);

// Exchanges a pairing code for the device token, for the caller at `address`:
//  - 10 failures from the address so far: 429 "Çok fazla hatalı deneme" (counts are kept in
//    memory, never age, and are all forgotten once more than 20,000 addresses have failed);
//  - the code, without "-" and blanks and in capitals, must be the unexpired code of a device
//    that is not revoked, else 400 "Kod geçersiz veya süresi dolmuş" and one more failure;
//  - the code is claimed by one conditional update, so of requests racing with one code
//    exactly one receives a token; it stores the token's hash, the version (first 20
//    characters) and the time, and commits.
// Returns {device_id, token, org_id, branch_id, hlc_node, org_name, branch_name}. Safe from
// any thread; the failure table is shared by the process.
nlohmann::json pair_device(db::Session& session, const std::string& code,
                           const std::string& app_version, const std::string& address);

}  // namespace market::services
