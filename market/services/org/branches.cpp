/*
 * Lists an organisation's branches with their devices, and adds new branches. Listing runs one
 * device query per branch. Adding writes the branch row, then seeds it through a second context
 * that points at the new branch, because the caller's context still names the old one. Both steps
 * share one session and one commit.
 */
#include "market/services/org/branches.hpp"

#include "market/core/errors.hpp"
#include "market/core/security/uid.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/services/setup/tenant.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// Keeps a null column as JSON null, so a device that has no last_seen can be told from one with an
// empty text.
json optional_text(const db::Row& row, const char* column) {
  return row.is_null(column) ? json() : json(row.text(column));
}

// The query starts from the session and not from ctx.q, so the organisation has to be filtered
// here explicitly.
json devices_of(Ctx& ctx, const std::string& branch_id) {
  json out = json::array();
  for (const db::RowPtr& device : ctx.db.query(db::models::devices())
                                      .where("org_id", ctx.org_id)
                                      .where("branch_id", branch_id)
                                      .where("revoked", false)
                                      .order_by("created_at")
                                      .all()) {
    // The token hash itself stays out of the output; paired tells only whether one is stored.
    out.push_back({{"id", device->id()},
                   {"name", device->text("name")},
                   {"last_seen", optional_text(*device, "last_seen")},
                   {"app_version", device->text("app_version")},
                   {"paired", !device->is_null("token_hash")},
                   {"pair_expires", optional_text(*device, "pair_expires")}});
  }
  return out;
}

}  // namespace

json list_branches(Ctx& ctx) {
  json out = json::array();
  for (const db::RowPtr& branch :
       ctx.q(db::models::branches(), false).order_by("created_at").all()) {
    out.push_back({{"id", branch->id()},
                   {"name", branch->text("name")},
                   {"city", branch->text("city")},
                   {"district", branch->text("district")},
                   {"devices", devices_of(ctx, branch->id())}});
  }
  return out;
}

json add_branch(Ctx& ctx, const std::string& name, const std::string& city) {
  ctx.need("settings.manage");
  // Applies on top of the permission: a user in another role is refused even with settings.manage.
  if (ctx.role != "owner" && ctx.role != "superadmin") {
    throw core::BizError("Yalnızca işletme sahibi şube ekleyebilir");
  }
  // Drawn ahead of the row because it is used three times: as the row's id, as its branch_id and
  // as the branch of the seeding context.
  const std::string id = core::uid();
  ctx.create(db::models::branches(), {{"id", id},
                                      {"branch_id", id},
                                      {"name", name.empty() ? "Yeni şube" : name},
                                      {"city", city},
                                      {"settings", default_branch_settings()}});
  // Same session, user and rights as the caller, with only the branch replaced. The values are
  // given by position, so their order must match the fields of Ctx.
  Ctx in_branch{ctx.db, ctx.org_id, id, ctx.user_id, ctx.user_name, ctx.role, ctx.perms};
  // Runs before the commit, so if seeding throws, the new branch is not committed without its
  // warehouse and accounts.
  seed_branch(in_branch);
  ctx.db.commit();
  return {{"id", id}};
}

}  // namespace market::services
