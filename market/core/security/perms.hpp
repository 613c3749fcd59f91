#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Roles, permission keys and what each role may do. Operations ask for a permission key,
// never for a role, except where a rule names a role. The tables are constant data and
// every function is pure: safe to use from any thread at once.
namespace market::core {

struct Role {
  std::string_view key;
  std::string_view label;
  int rank;
};

// Every role, in the order the interface shows them. A role not listed has rank 0.
inline constexpr std::array<Role, 4> ROLES{{
    {"superadmin", "Tavilor Yönetici", 100},
    {"owner", "İşletme Sahibi", 80},
    {"manager", "Müdür / Sorumlu Yönetici", 60},
    {"cashier", "Kasiyer / Satış", 40},
}};

struct Perm {
  std::string_view key;
  std::string_view label;
};

// Every permission key, in the order the interface shows them.
inline constexpr std::array<Perm, 17> PERMS{{
    {"sale.make", "Satış yapma"},
    {"sale.discount", "İndirim uygulama"},
    {"sale.cancel", "Satış iptal / iade"},
    {"sale.credit", "Veresiye (açık hesap) satış"},
    {"product.manage", "Ürün kartı düzenleme"},
    {"price.view_cost", "Alış fiyatını görme"},
    {"stock.manage", "Stok giriş, sayım, transfer, fire"},
    {"purchase.make", "Alış faturası girme"},
    {"party.manage", "Cari kart düzenleme"},
    {"cash.manage", "Kasa / banka hareketi, tahsilat, ödeme"},
    {"cash.close_day", "Gün sonu alma"},
    {"check.manage", "Çek / senet yönetimi"},
    {"reports.view", "Raporları görme"},
    {"regulatory.manage", "Bakanlık bildirimleri (BKÜ / GTS)"},
    {"settings.manage", "Ayarlar"},
    {"users.manage", "Kullanıcı yönetimi"},
    {"device.manage", "Cihaz eşleştirme"},
}};

// The rank of `role` from ROLES; 0 for a role that is not there.
int rank(std::string_view role);

// The label of `role` from ROLES, or `role` itself when it has none.
std::string role_label(std::string_view role);

// The label of permission `key` from PERMS, or `key` itself when it has none.
std::string perm_label(std::string_view key);

// The permissions a role grants by itself (DEFAULTS): every key for "owner" and
// "superadmin"; every key but "users.manage" and "device.manage" for "manager"; "sale.make",
// "cash.manage", "sale.credit" and "party.manage" for "cashier"; none for any other role.
// The set lives for the whole program.
const std::set<std::string>& defaults(std::string_view role);

// A user's permissions: for "superadmin" every key of PERMS, `extra` ignored; otherwise the
// role's defaults joined with every text in the JSON list `extra` (keys unknown to PERMS
// included; values that are not texts, and an `extra` that is not a list, add nothing).
std::set<std::string> perms_for(std::string_view role,
                                const nlohmann::json& extra = nlohmann::json::array());

// True when `actor` outranks `target` strictly, or `actor` is "superadmin": nobody but the
// operator manages their own rank.
bool can_manage_role(std::string_view actor, std::string_view target);

}  // namespace market::core
