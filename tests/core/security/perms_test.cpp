/*
 * Pins down the role and permission tables and the functions that answer questions from them. The
 * tables are compared entry by entry, order included, so a changed key, label or rank must be
 * changed here as well. On top of them the tests check how a role's default permissions combine
 * with extra ones given as JSON, and which role may manage which. Unknown roles are valid input
 * throughout: they have rank 0 and no permissions of their own.
 */
#include "market/core/security/perms.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using nlohmann::json;
namespace core = market::core;

TEST(Roles, AreTheFourKeysWithTheirLabelsAndRanksInOrder) {
  const struct {
    const char* key;
    const char* label;
    int rank;
  } expected[] = {
      {"superadmin", "Tavilor Yönetici", 100},
      {"owner", "İşletme Sahibi", 80},
      {"manager", "Müdür / Sorumlu Yönetici", 60},
      {"cashier", "Kasiyer / Satış", 40},
  };
  // Asserted, not just expected, because the loop below indexes ROLES by the length of the
  // expected list and would run past the end of a shorter table.
  ASSERT_EQ(core::ROLES.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(core::ROLES[i].key, expected[i].key) << i;
    EXPECT_EQ(core::ROLES[i].label, expected[i].label) << i;
    EXPECT_EQ(core::ROLES[i].rank, expected[i].rank) << i;
    // The lookup by key must agree with the rank stored in the table entry.
    EXPECT_EQ(core::rank(expected[i].key), expected[i].rank) << i;
  }
}

TEST(Perms, AreTheSeventeenKeysWithTheirLabelsInOrder) {
  const struct {
    const char* key;
    const char* label;
  } expected[] = {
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
  };
  // Stops the test on a different count, since the loop reads PERMS at each expected index.
  ASSERT_EQ(core::PERMS.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(core::PERMS[i].key, expected[i].key) << i;
    EXPECT_EQ(core::PERMS[i].label, expected[i].label) << i;
  }
}

// The columns run owner, manager, cashier, superadmin, so the operator comes last and not first as
// in the role table. Whole sets are compared, which catches a permission granted by mistake as
// well as a missing one. By this table the owner and the operator hold all 17 permissions, the
// manager 15 (not users.manage or device.manage) and the cashier 4.
TEST(Perms, EachRoleGrantsExactlyItsColumnOfThePermissionTable) {
  const struct {
    const char* perm;
    bool owner, manager, cashier, superadmin;
  } table[] = {
      {"sale.make", true, true, true, true},        {"sale.discount", true, true, false, true},
      {"sale.cancel", true, true, false, true},     {"sale.credit", true, true, true, true},
      {"product.manage", true, true, false, true},  {"price.view_cost", true, true, false, true},
      {"stock.manage", true, true, false, true},    {"purchase.make", true, true, false, true},
      {"party.manage", true, true, true, true},     {"cash.manage", true, true, true, true},
      {"cash.close_day", true, true, false, true},  {"check.manage", true, true, false, true},
      {"reports.view", true, true, false, true},    {"regulatory.manage", true, true, false, true},
      {"settings.manage", true, true, false, true}, {"users.manage", true, false, false, true},
      {"device.manage", true, false, false, true},
  };
  std::set<std::string> owner, manager, cashier, superadmin;
  for (const auto& row : table) {
    if (row.owner) owner.insert(row.perm);
    if (row.manager) manager.insert(row.perm);
    if (row.cashier) cashier.insert(row.perm);
    if (row.superadmin) superadmin.insert(row.perm);
  }
  // Without an extra argument perms_for must give the same set as defaults, so both are held
  // against the same columns.
  EXPECT_EQ(core::perms_for("owner"), owner);
  EXPECT_EQ(core::perms_for("manager"), manager);
  EXPECT_EQ(core::perms_for("cashier"), cashier);
  EXPECT_EQ(core::perms_for("superadmin"), superadmin);
  EXPECT_EQ(core::defaults("owner"), owner);
  EXPECT_EQ(core::defaults("manager"), manager);
  EXPECT_EQ(core::defaults("cashier"), cashier);
  EXPECT_EQ(core::defaults("superadmin"), superadmin);
}

// Extra entries are added to the role's defaults when they are texts in a list; anything else is
// ignored without an error. Keys missing from the permission table are kept as they are, and an
// unknown role ends up with just its extras. For superadmin the extras are dropped, so its set
// stays equal to its defaults.
TEST(Perms, ExtraPermissionsJoinTheRoleExceptForTheOperator) {
  const std::set<std::string> cashier = core::defaults("cashier");
  // Works on a copy, so the plain cashier set stays unchanged for the cases that expect it as it
  // is.
  const auto with = [&](std::vector<std::string> more) {
    std::set<std::string> s = cashier;
    s.insert(more.begin(), more.end());
    return s;
  };
  const struct {
    const char* what;
    const char* role;
    // The braces decide the JSON type: json{"reports.view"} is a list with one text, while
    // json{{"reports.view", true}} is an object with one member and so counts as not a list.
    json extra;
    std::set<std::string> perms;
  } cases[] = {
      {"cashier with reports", "cashier", json{"reports.view"}, with({"reports.view"})},
      {"cashier with a key unknown to the table", "cashier", json{"rapor.ozel"},
       with({"rapor.ozel"})},
      {"a key the role already has", "cashier", json{"sale.make"}, cashier},
      {"values that are not texts", "cashier", json{1, nullptr, json{"reports.view"}}, cashier},
      {"extra that is not a list", "cashier", json{{"reports.view", true}}, cashier},
      {"extra null", "cashier", json(), cashier},
      {"unknown role without extra", "stajyer", json::array(), {}},
      {"unknown role with extra", "stajyer", json{"sale.make"}, {"sale.make"}},
      {"role key in another case", "Owner", json::array(), {}},
      {"operator ignores extra", "superadmin", json{"rapor.ozel"}, core::defaults("superadmin")},
  };
  for (const auto& c : cases) EXPECT_EQ(core::perms_for(c.role, c.extra), c.perms) << c.what;
}

// An unknown key comes back as its own label, so a caller has something to show for a custom
// permission such as rapor.ozel without checking the table first.
TEST(Perms, LabelsFallBackToTheKeyItself) {
  const struct {
    std::string got, want;
  } cases[] = {
      {core::perm_label("reports.view"), "Raporları görme"},
      {core::perm_label("rapor.ozel"), "rapor.ozel"},
      {core::perm_label(""), ""},
      {core::role_label("cashier"), "Kasiyer / Satış"},
      {core::role_label("stajyer"), "stajyer"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // Rank 0 lies below the four known roles, the lowest of which is 40, so an unknown role cannot
  // manage a known one.
  EXPECT_EQ(core::rank("stajyer"), 0);
  EXPECT_EQ(core::rank(""), 0);
}

// The actor's rank must be strictly higher than the target's: owner over manager is 80 against 60
// and passes, manager over manager is 60 against 60 and fails. superadmin is the exception, since
// it may manage its own rank too, which a plain comparison of 100 with 100 would refuse. Two
// unknown roles compare as 0 with 0, so neither manages the other.
TEST(Roles, AnActorManagesOnlyLowerRanksAndTheOperatorManagesEveryone) {
  const struct {
    const char* actor;
    const char* target;
    bool allowed;
  } cases[] = {
      {"superadmin", "superadmin", true}, {"superadmin", "owner", true},
      {"superadmin", "stajyer", true},    {"owner", "superadmin", false},
      {"owner", "owner", false},          {"owner", "manager", true},
      {"owner", "cashier", true},         {"manager", "owner", false},
      {"manager", "manager", false},      {"manager", "cashier", true},
      {"cashier", "manager", false},      {"cashier", "cashier", false},
      {"cashier", "stajyer", true},       {"stajyer", "cashier", false},
      {"stajyer", "stajyer", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::can_manage_role(c.actor, c.target), c.allowed)
        << c.actor << " over " << c.target;
  }
}
