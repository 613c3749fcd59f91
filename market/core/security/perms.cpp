/*
 * Answers what a role may do and whom it may manage, from the constant role and permission tables.
 * Role defaults are derived once from the permission list, and a user's own extra keys are added
 * to a copy of them. Unknown roles get rank 0 and no permissions instead of an error.
 */
#include "market/core/security/perms.hpp"

#include <algorithm>
#include <map>

namespace market::core {
namespace {

constexpr std::string_view MANAGER_WITHHELD[] = {"users.manage", "device.manage"};
constexpr std::string_view CASHIER_PERMS[] = {"sale.make", "cash.manage", "sale.credit",
                                              "party.manage"};

using PermSet = std::set<std::string>;

PermSet every_perm() {
  PermSet all;
  for (const Perm& p : PERMS) all.emplace(p.key);
  return all;
}

const std::map<std::string, PermSet, std::less<>>& defaults_table() {
  static const auto table = [] {
    const PermSet all = every_perm();
    // Starts from every key and removes the withheld ones, 17 - 2 = 15, so a key newly added to
    // PERMS reaches managers unless it is listed as withheld. Cashiers are the reverse: they get
    // only the keys listed for them.
    PermSet manager = all;
    for (std::string_view key : MANAGER_WITHHELD) manager.erase(std::string(key));
    return std::map<std::string, PermSet, std::less<>>{
        {"superadmin", all},
        {"owner", all},
        {"manager", manager},
        {"cashier", PermSet(std::begin(CASHIER_PERMS), std::end(CASHIER_PERMS))},
    };
  }();
  return table;
}

const Role* find_role(std::string_view key) {
  const auto it =
      std::find_if(ROLES.begin(), ROLES.end(), [&](const Role& r) { return r.key == key; });
  return it == ROLES.end() ? nullptr : &*it;
}

}  // namespace

int rank(std::string_view role) {
  const Role* r = find_role(role);
  return r ? r->rank : 0;
}

std::string role_label(std::string_view role) {
  const Role* r = find_role(role);
  return std::string(r ? r->label : role);
}

std::string perm_label(std::string_view key) {
  const auto it =
      std::find_if(PERMS.begin(), PERMS.end(), [&](const Perm& p) { return p.key == key; });
  return std::string(it == PERMS.end() ? key : it->label);
}

const std::set<std::string>& defaults(std::string_view role) {
  // Static because the function returns a reference, which must outlive the call for unknown roles
  // too.
  static const PermSet none;
  const auto& table = defaults_table();
  const auto it = table.find(role);
  return it == table.end() ? none : it->second;
}

std::set<std::string> perms_for(std::string_view role, const nlohmann::json& extra) {
  // A copy, so adding extras cannot change the shared defaults.
  PermSet perms = defaults(role);
  if (role == "superadmin" || !extra.is_array()) return perms;
  for (const auto& item : extra) {
    if (item.is_string()) perms.insert(item.get<std::string>());
  }
  return perms;
}

bool can_manage_role(std::string_view actor, std::string_view target) {
  // A manager (60) may manage a cashier (40), but an owner may not manage another owner, since 80
  // > 80 is false. A target role that is not listed ranks 0, so every listed role outranks it.
  return actor == "superadmin" || rank(actor) > rank(target);
}

}  // namespace market::core
