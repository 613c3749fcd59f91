#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "market/services/common/context.hpp"

// Saving a user: who may grant which role, branch and permission. Needs "users.manage".
namespace market::services {

// Saves a user from a request body (`id` to change one; `name`, `email`, `phone`, `role`,
// `active`, `branch_id`, `extra_perms`, `password`, `pin`) and commits; returns its id.
// In order, refusing with core::BizError (400):
//   1. `role` (default "cashier"): "superadmin", or a role the caller may not manage unless
//      the caller is an owner: "Bu rolü atama yetkiniz yok";
//   2. `email` trimmed and in lower case (none when empty) used by another live user of any
//      organisation: "Bu e-posta başka kullanıcıda kayıtlı";
//   3. another user whose role the caller may not manage, unless the caller is an owner, or
//      who is not limited to the branch the caller is limited to (`caller_branch_limit`):
//      "Bu kullanıcıyı düzenleyemezsiniz" (a missing user: "Kullanıcı bulunamadı", 404);
//   4. name (kept when not sent; "Kullanıcı" for a new user), e-mail, phone are set;
//   5. role and `active` (true when absent) are set unless the user is the caller;
//   6. `branch_id` (empty: every branch): a caller limited to a branch may give only that
//      branch, never none: "Kullanıcıyı yalnızca kendi şubenize bağlayabilirsiniz" (code
//      "yetki", 403); it must be a live branch of the organisation: "Şube bu firmaya ait
//      değil"; callers who are neither owner nor operator keep their own limit;
//   7. `extra_perms` (its texts): callers who are neither owner nor operator keep their own,
//      and may give others only permissions they hold: "Kendinizde olmayan bir yetkiyi
//      veremezsiniz";
//   8. a password of fewer than 6 characters: "Şifre en az 6 karakter";
//   9. a PIN that is not at least 4 decimal digits: "PIN en az 4 rakam";
//  10. a user left with neither password nor PIN: "PIN veya şifre belirleyin";
//  11. audit "kullanici" with the user's name and role.
// A refusal stores nothing.
std::string save_user(Ctx& ctx, const nlohmann::json& body);

}  // namespace market::services
