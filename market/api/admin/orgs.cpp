/*
 * Lets the operator list, create and edit businesses. Its guard, `require_superadmin()`, loads a
 * user but builds no `ctx`, so the handlers pass on only the session. Creation reads its body
 * field by field, while editing hands the raw body to its service.
 */
#include "market/api/admin/orgs.hpp"

#include "market/api/body_reader.hpp"
#include "market/api/guards.hpp"
#include "market/services/org/organizations.hpp"

namespace market::api::admin {
namespace {

http::Reply list(http::GuardedRequest& g) {
  return http::Reply::json(services::list_orgs(scope(g).session));
}

http::Reply create(http::GuardedRequest& g) {
  const nlohmann::json& body = g.request.body();
  BodyReader reader;
  services::NewOrg org;
  // An absent name goes on as ""; only a name of another JSON kind is recorded as a problem.
  org.name = reader.text(body, "name", {"body"}).value_or("");
  org.owner_email = reader.text(body, "owner_email", {"body"});
  org.owner_password = reader.text(body, "owner_password", {"body"});
  org.owner_pin = reader.text(body, "owner_pin", {"body"});
  const auto branch_name = reader.text(body, "branch_name", {"body"});
  const auto owner_name = reader.text(body, "owner_name", {"body"});
  const auto phone = reader.text(body, "phone", {"body"});
  reader.finish();
  // Absent, null and empty all take the default: a body with name "Ada" and branch_name "" gives a
  // branch called "Ada".
  org.branch_name = branch_name && !branch_name->empty() ? *branch_name : org.name;
  org.owner_name = owner_name && !owner_name->empty() ? *owner_name : "İşletme Sahibi";
  org.org_fields = {{"phone", phone.value_or("")}};
  return http::Reply::json(services::create_org_for_operator(scope(g).session, org));
}

http::Reply edit(http::GuardedRequest& g) {
  return http::Reply::json(
      services::edit_org(scope(g).session, g.request.path_param("org_id"), g.request.body()));
}

}  // namespace

void add_org_routes(http::Router& router) {
  router.add({"GET", "/api/admin/orgs", require_superadmin(), list, "Firmalar"});
  router.add({"POST", "/api/admin/orgs", require_superadmin(), create, "Yeni firma"});
  router.add({"POST", "/api/admin/orgs/{org_id}", require_superadmin(), edit, "Firma bilgileri"});
}

}  // namespace market::api::admin
