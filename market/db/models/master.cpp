/*
 * Builds each master-data declaration in a function-local static: the first call constructs it,
 * even when several threads arrive at once, and later calls return the same object. The registry
 * keeps the addresses of these objects, and `migrate` turns them into tables, columns and indexes.
 * An edit to a list here therefore changes the schema at the next start. A new entry becomes a new
 * column in existing databases; a renamed entry does too, and the old column stays behind with its
 * data.
 */
#include "market/db/models/master.hpp"

#include "market/db/models/words.hpp"

namespace market::db::models {

// Listed in ORG_SHARED but not in ORG_WIDE, so `is_org_shared` is true for a branch row and
// `is_org_wide` is false. `settings` is an object, a computed default: added to an existing table
// it gets no DEFAULT clause, and old rows hold null there.
const Table& branches() {
  static const Table table = synced_table("branches", {
                                                          text("name").required(),
                                                          long_text("address"),
                                                          text("city"),
                                                          text("district"),
                                                          text("phone"),
                                                          text("bayi_izin_no"),
                                                          text("gln"),
                                                          text("sorumlu_yonetici"),
                                                          text("sorumlu_diploma_no"),
                                                          text("recete_yetki_no"),
                                                          long_text("receipt_footer"),
                                                          json_object("settings"),
                                                      });
  return table;
}

// `password_hash` is matched by its exact table and column name in SECRET_COLUMNS, so renaming it
// here without changing that list would make `is_secret` return false and let sync carry it. Both
// hashes and the email are nullable, so a user can exist without them. A row created without a
// role gets "cashier".
const Table& users() {
  static const Table table = synced_table(
      "users",
      {
          text("name").required(),
          text("email").nullable().indexed(),
          text("phone"),
          text("role").def("cashier").one_of({"superadmin", "owner", "manager", "cashier"}),
          text("password_hash").nullable(),
          text("pin_hash").nullable(),
          json_list("extra_perms"),
          boolean("active").def(true),
      });
  return table;
}

// In neither ORG_WIDE nor ORG_SHARED, unlike most of the tables here, so both lookups return false
// for it.
const Table& warehouses() {
  static const Table table = synced_table("warehouses", {
                                                            text("name").required(),
                                                            text("gln"),
                                                            text("izin_no"),
                                                            boolean("is_default"),
                                                        });
  return table;
}

// `kind` takes its words from `goods_kinds()`, the same source as `products.kind`, so a word added
// there reaches both tables. The default "diger" has to stay in that list.
const Table& categories() {
  static const Table table =
      synced_table("categories", {
                                     text("name").required(),
                                     text("kind").def("diger").one_of(goods_kinds()),
                                     text("color"),
                                     integer("sort"),
                                 });
  return table;
}

// `category_id` is nullable, so a product may stand outside any category. Defaults given with
// `def` are constants and become DEFAULT clauses when the column is added to an existing table:
// had `kdv_rate` been added later, old rows would read 10, and `track_lot` and `active` would read
// true.
const Table& products() {
  // `org_id` is not in the column list below, so the three indexes depend on `synced_table`
  // supplying it. It comes first in each index, followed by the code: a lookup that gives both
  // goes straight to the matching entries instead of reading every product of the organisation.
  // `code` has no index of its own, so a search by code that leaves out the organisation gets no
  // help from these.
  static const Table table =
      synced_table("products",
                   {
                       text("name").required().indexed(),
                       text("code"),
                       text("barcode").indexed(),
                       text("gtin").indexed(),
                       text("category_id").nullable(),
                       text("kind").def("diger").one_of(goods_kinds()),
                       text("brand"),
                       text("unit").def("adet"),
                       text("pack_size"),
                       text("ruhsat_no"),
                       long_text("etken_madde"),
                       text("formulasyon"),
                       text("toksik_sinif"),
                       boolean("receteli"),
                       text("takip").def("yok").one_of({"yok", "bku", "gts"}),
                       text("tescil_no"),
                       integer("kdv_rate").def(10),
                       text("kdv_istisna_kodu"),
                       integer("buy_price"),
                       integer("sale_price"),
                       integer("sale_price2"),
                       integer("label_price"),
                       integer("min_stock"),
                       boolean("track_lot").def(true),
                       text("shelf"),
                       long_text("image"),
                       long_text("notes"),
                       boolean("banned"),
                       boolean("active").def(true),
                       text("fx_code").one_of(currencies()),
                       integer("fx_price"),
                       integer("fx_buy_price"),
                       boolean("fx_auto"),
                       boolean("scale_item"),
                       text("plu"),
                   },
                   // The scanner's lookups name the organisation and one code column; with
                   // both in one index the plan needs no statistics to find the one product.
                   {Index{"ix_products_org_barcode", {"org_id", "barcode"}},
                    Index{"ix_products_org_gtin", {"org_id", "gtin"}},
                    Index{"ix_products_org_code", {"org_id", "code"}}});
  return table;
}

// `price_list` is a number that starts at 1, while `price_list_id` is a separate nullable
// reference in text, so a party can have the first without the second. Name, tax identity number
// and phone carry their own indexes; `phone2` and `code` do not, so searching by those reads more
// rows. `currency` shares `currencies()` with `products.fx_code`.
const Table& parties() {
  static const Table table =
      synced_table("parties", {
                                  text("kind").def("musteri"),
                                  text("type").def("ciftci").one_of({"ciftci", "firma"}),
                                  text("name").required().indexed(),
                                  text("code"),
                                  text("tc_no").indexed(),
                                  text("tax_office"),
                                  text("tax_no"),
                                  text("cks_no"),
                                  text("phone").indexed(),
                                  text("phone2"),
                                  text("email"),
                                  text("city"),
                                  text("district"),
                                  text("village"),
                                  long_text("address"),
                                  text("crops"),
                                  floating("area_dekar"),
                                  integer("credit_limit"),
                                  floating("discount_pct"),
                                  integer("price_list").def(1),
                                  text("price_list_id").nullable(),
                                  text("currency").one_of(currencies()),
                                  text("payment_day"),
                                  boolean("kvkk_consent"),
                                  boolean("sms_consent"),
                                  boolean("blocked"),
                                  long_text("notes"),
                                  // The last day late interest was charged for (YYYY-MM-DD).
                                  text("interest_charged_to").nullable(),
                              });
  return table;
}

// One table holds all three kinds of account, so the bank, commission and settlement columns exist
// on every row whatever its `kind`. `linked_bank_id` is nullable for accounts that point to no
// other. A row created without a kind becomes "kasa", and one created without `active` counts as
// active.
const Table& cash_accounts() {
  static const Table table =
      synced_table("cash_accounts", {
                                        text("kind").def("kasa").one_of({"kasa", "banka", "pos"}),
                                        text("name").required(),
                                        text("bank"),
                                        text("iban"),
                                        floating("commission_pct"),
                                        integer("settle_days"),
                                        text("linked_bank_id").nullable(),
                                        boolean("is_default"),
                                        boolean("active").def(true),
                                    });
  return table;
}

// `direction` lets one table hold headings for both directions; a row that does not give it falls
// under "gider".
const Table& expense_categories() {
  static const Table table = synced_table(
      "expense_categories", {
                                text("name").required(),
                                text("direction").def("gider").one_of({"gider", "gelir"}),
                            });
  return table;
}

// The figures for all four kinds share one row, so code reading a campaign has to look at `kind`
// before using them. `scope` starts as "hepsi", and `targets` is a list kept in the row itself,
// not in a linking table, so no index can find the campaigns that name a given product.
const Table& campaigns() {
  static const Table table = synced_table(
      "campaigns",
      {
          text("name").required(),
          text("kind").def("yuzde").one_of({"yuzde", "tutar", "x_al_y_ode", "sepet_yuzde"}),
          floating("value"),
          integer("buy_qty"),
          integer("pay_qty"),
          integer("min_total"),
          text("scope").def("hepsi").one_of({"hepsi", "kategori", "urun"}),
          json_list("targets"),
          text("start_date"),
          text("end_date"),
          boolean("active").def(true),
      });
  return table;
}

// `percent` is a floating value, while the prices in `price_list_items` are integers, so applying
// a percentage to a price calls for a rounding decision in the code that does it.
const Table& price_lists() {
  static const Table table =
      synced_table("price_lists", {
                                      text("name").required(),
                                      text("kind").def("oran").one_of({"oran", "sabit"}),
                                      text("base").def("pesin").one_of({"pesin", "vadeli", "alis"}),
                                      floating("percent"),
                                      boolean("active").def(true),
                                  });
  return table;
}

// Joins a price list to a product with a price of its own. Each reference has a separate index, so
// both the items of a list and the lists that hold a product can be found without a full scan.
// SYNC_MODELS places `products` and `price_lists` ahead of this table, so sync walks the rows it
// refers to first.
const Table& price_list_items() {
  static const Table table =
      synced_table("price_list_items", {
                                           text("price_list_id").required().indexed(),
                                           text("product_id").required().indexed(),
                                           integer("price"),
                                       });
  return table;
}

// The words allowed in `field` are column names of `products`, and the two must change together: a
// price column renamed there needs its new name here. `old` and `new` are integers like those
// columns, so values can be copied over unchanged. The foreign-currency prices are not among the
// words.
const Table& price_history() {
  static const Table table = synced_table(
      "price_history", {
                           text("product_id").required().indexed(),
                           text("field").required().one_of(
                               {"sale_price", "sale_price2", "buy_price", "label_price"}),
                           integer("old"),
                           integer("new"),
                           text("reason"),
                           text("user_name"),
                       });
  return table;
}

}  // namespace market::db::models
