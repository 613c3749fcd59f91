/*
 * Lists users by name for a caller who passes the permission check, giving two flags in place of
 * the secret hashes.
 */
#include "market/services/access/users.hpp"

#include "market/db/models/master.hpp"

namespace market::services {

nlohmann::json list_users(Ctx& ctx) {
  ctx.need("users.manage");
  const auto rows = ctx.q(db::models::users(), /*branch=*/false).order_by("name").all();
  nlohmann::json out = nlohmann::json::array();
  for (const db::RowPtr& user : rows) {
    nlohmann::json record = to_dict(*user, {"password_hash", "pin_hash"});
    // Read from the row, since the record lacks both hashes.
    record["has_password"] = !user->text("password_hash").empty();
    record["has_pin"] = !user->text("pin_hash").empty();
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace market::services
