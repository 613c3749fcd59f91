/*
 * Creates a business with all it needs to start: organisation, branch, warehouse, cash accounts,
 * categories and owner. `add_org` does the work and only flushes, so its callers choose what else
 * belongs to the same transaction: `create_org` commits at once, while `local_setup` first records
 * the new ids, which also mark the installation as set up. `ensure_superadmin` stands apart and
 * adds a user outside these organisations.
 */
#include "market/services/setup/tenant.hpp"

#include "market/core/errors.hpp"
#include "market/core/security/credentials.hpp"
#include "market/core/text/ascii.hpp"
#include "market/db/kv.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/db/work_lock.hpp"
#include "market/services/access/password_rules.hpp"

namespace market::services {
namespace {

// A row of the seed tables below. What `kind` fills depends on the table: a category's `kind`, an
// expense heading's `direction` or an account's `kind`.
struct Named {
  const char* name;
  const char* kind;
};

// The position in this table becomes the category's `sort`, counted from 0, so moving a row
// changes the order new shops get.
constexpr Named DEFAULT_CATEGORIES[] = {
    {"Ekmek / unlu mamul", "temel"},
    {"Süt ürünleri", "temel"},
    {"Manav (meyve / sebze)", "temel"},
    {"Et / tavuk / şarküteri", "temel"},
    {"Kuru gıda / bakliyat", "temel"},
    {"Kahvaltılık", "gida"},
    {"Atıştırmalık / şekerleme", "gida"},
    {"İçecek", "gida"},
    {"Dondurulmuş gıda", "gida"},
    {"Sigara / tütün", "tekel"},
    {"Alkollü içecek", "tekel"},
    {"Temizlik / deterjan", "diger"},
    {"Kişisel bakım", "diger"},
    {"Ev / mutfak gereçleri", "diger"},
    {"Diğer", "diger"},
};

constexpr Named DEFAULT_EXPENSES[] = {
    {"Kira", "gider"},
    {"Elektrik / su / doğalgaz", "gider"},
    {"Personel maaş", "gider"},
    {"SGK / vergi", "gider"},
    {"Nakliye / kargo", "gider"},
    {"Yakıt", "gider"},
    {"Telefon / internet", "gider"},
    {"Muhasebe ücreti", "gider"},
    {"Banka / POS komisyonu", "gider"},
    {"Diğer gider", "gider"},
    {"Firma primi / ciro primi", "gelir"},
    {"Diğer gelir", "gelir"},
};

// Every account is created as a default, so a kind may appear only once here; a second `kasa`
// would give the branch two defaults of that kind.
constexpr Named SEEDED_ACCOUNTS[] = {
    {"Merkez kasa", "kasa"},
    {"Banka hesabı", "banka"},
    {"POS (kredi kartı)", "pos"},
};

// An absent value becomes JSON null and not an empty text, so the column shows that nothing was
// given.
nlohmann::json optional_text(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json();
}

// Lower case and trimmed, and a blank address counts as none.
std::optional<std::string> normalised_email(const std::optional<std::string>& email) {
  if (!email) return std::nullopt;
  std::string clean = core::ascii_lower(core::trim(*email));
  if (clean.empty()) return std::nullopt;
  return clean;
}

// The flush sends the row to the database before rows that carry its id are added. `org_fields` is
// applied last, so a key in it overrides the name set above.
std::string add_organisation_row(db::Session& session, const NewOrg& org) {
  db::RowPtr row = db::Row::create(db::models::organizations());
  if (org.org_id) row->set("id", *org.org_id);
  row->set("name", org.name);
  for (const auto& [column, value] : org.org_fields.items()) row->set(column, db::Value(value));
  session.add(row);
  session.flush();
  return row->id();
}

// The PIN as the set-up screen sends it: text, or a JSON number of digits.
std::string pin_text(const nlohmann::json& pin) {
  // The number 1234 becomes "1234". A PIN with leading zeros has to come as text, since a JSON
  // number cannot hold them. Any other type gives an empty text, which `local_setup` refuses.
  if (pin.is_string()) return pin.get<std::string>();
  if (pin.is_number_integer() || pin.is_number_unsigned()) return pin.dump();
  return "";
}

// A missing key and a value that is not text both read as empty, so the caller needs a single
// check for required fields.
std::string body_text(const nlohmann::json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? core::trim(it->get<std::string>()) : "";
}

}  // namespace

// There is no `terazi` entry, so a new branch reads scale labels with the default settings until
// one is stored.
nlohmann::json default_branch_settings() {
  return {
      {"mevzuat_kayit_zorunlu", false},
      {"eksi_stok", false},
      {"barkod_zorunlu", false},
      {"satis_barkod_zorunlu", false},
      {"tc_zorunlu", false},
      {"vade_farki_aylik", 3.0},
      {"skt_uyari_gun", 7},
      {"fis_yazdir", "sor"},
      {"printer", nlohmann::json::object()},
      {"okc", {{"brand", "yok"}}},
  };
}

// Later work relies on these rows: a scan that finds a product needs a warehouse, and a refund in
// money looks up the default account of its method's kind.
void seed_branch(Ctx& ctx) {
  ctx.create(db::models::warehouses(), {{"name", "Ana depo"}, {"is_default", true}});
  for (const Named& account : SEEDED_ACCOUNTS) {
    ctx.create(db::models::cash_accounts(),
               {{"kind", account.kind}, {"name", account.name}, {"is_default", true}});
  }
}

// Flushes but does not commit, so the caller must commit, and an exception on the way leaves
// nothing stored as long as the caller does not.
CreatedOrg add_org(db::Session& session, const NewOrg& org) {
  const std::string org_id = add_organisation_row(session, org);
  // No branch and no user exist yet, so both start empty; the branch is filled in below, once its
  // row has been added.
  Ctx ctx{session, org_id, std::nullopt, std::nullopt, "Kurulum", "cashier", {}};

  nlohmann::json branch_fields = org.branch_fields;
  // Name and settings are written over the copied fields, so values for them in `branch_fields`
  // have no effect.
  branch_fields["name"] = org.branch_name;
  branch_fields["settings"] = default_branch_settings();
  db::RowPtr branch = db::Row::create(db::models::branches());
  if (org.branch_id) branch->set("id", *org.branch_id);
  // The branch row names itself as its branch. Its id is already there before the row is added, or
  // is the one given by the caller.
  branch_fields["branch_id"] = branch->id();
  branch_fields["org_id"] = org_id;
  for (const auto& [column, value] : branch_fields.items()) branch->set(column, db::Value(value));
  session.add(branch);
  // Has to be set before `seed_branch`, which creates the warehouse and the accounts through this
  // context.
  ctx.branch_id = branch->id();

  seed_branch(ctx);
  int sort = 0;
  for (const Named& category : DEFAULT_CATEGORIES) {
    ctx.create(db::models::categories(),
               {{"name", category.name}, {"kind", category.kind}, {"sort", sort++}});
  }
  for (const Named& heading : DEFAULT_EXPENSES) {
    ctx.create(db::models::expense_categories(),
               {{"name", heading.name}, {"direction", heading.kind}});
  }
  // A password or PIN that was not given is stored as null, not as the hash of an empty text.
  // Either may be missing, as with `local_setup`, which sets only a PIN.
  db::RowPtr owner =
      ctx.create(db::models::users(),
                 {{"name", org.owner_name},
                  {"email", optional_text(normalised_email(org.owner_email))},
                  {"role", "owner"},
                  {"password_hash", org.owner_password
                                        ? nlohmann::json(core::hash_password(*org.owner_password))
                                        : nlohmann::json()},
                  {"pin_hash", org.owner_pin ? nlohmann::json(core::hash_password(*org.owner_pin))
                                             : nlohmann::json()}});
  session.flush();
  return {org_id, branch->id(), owner->id()};
}

CreatedOrg create_org(db::Session& session, const NewOrg& org) {
  CreatedOrg created = add_org(session, org);
  session.commit();
  return created;
}

// Can be called repeatedly: when a superadmin with this address exists, nothing changes, not even
// the password if a different one is passed. An empty address or password means that no such user
// is wanted.
void ensure_superadmin(db::Session& session, const std::string& email,
                       const std::string& password) {
  if (email.empty() || password.empty()) return;
  const std::string address = core::ascii_lower(email);
  db::RowPtr existing = session.query(db::models::users())
                            .where("role", "superadmin")
                            .where("email", address)
                            .first();
  if (existing) return;
  db::RowPtr user = db::Row::create(db::models::users());
  user->set("org_id", "__system__");
  user->set("name", "Tavilor Yönetici");
  user->set("email", address);
  user->set("role", "superadmin");
  user->set("password_hash", core::hash_password(password));
  session.add(user);
  session.commit();
}

CreatedOrg local_setup(db::Session& session, const nlohmann::json& body) {
  // Checked under the lock, in the transaction that sets up: of set-up screens sending at
  // once, only the first makes a business.
  db::lock_work(session, "market_local_setup");
  // A stored `org_id` is the mark of a finished set-up; it is written further down in the same
  // transaction.
  if (!db::kv_get(session, "org_id").empty()) throw core::BizError("Kurulum zaten yapılmış");
  const std::string name = body_text(body, "name");
  const std::string owner_name = body_text(body, "owner_name");
  const std::string pin = pin_text(body.value("pin", nlohmann::json()));
  if (name.empty() || owner_name.empty() || !only_decimal_digits(pin)) {
    throw core::BizError("Dükkan adı, adınız ve rakamlardan oluşan PIN zorunlu");
  }
  // Comes after the digit check, so that the byte length equals the number of digits.
  if (pin.size() < 4) throw core::BizError("PIN en az 4 rakam olmalı");
  const std::string email = body_text(body, "email");

  NewOrg org;
  org.name = name;
  org.branch_name = name;
  org.owner_name = owner_name;
  if (!email.empty()) org.owner_email = email;
  org.owner_pin = pin;
  CreatedOrg created = add_org(session, org);
  // Committed together with the business: if anything fails before that, neither the mark nor the
  // business is stored and set-up can be tried again.
  db::kv_set(session, "org_id", created.org_id);
  db::kv_set(session, "branch_id", created.branch_id);
  session.commit();
  return created;
}

}  // namespace market::services
