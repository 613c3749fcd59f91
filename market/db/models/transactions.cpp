/*
 * Builds the schema declarations of the transaction tables, each from one synced_table call that
 * takes the table name, its columns and, for some tables, indexes over several columns. Rows refer
 * to one another by text ids: lines, stock moves, ledger entries, cash moves and instalments point
 * to their document through doc_id. The indexes also name org_id, created_at and deleted, which no
 * list here declares, so those columns have to come from synced_table. Column names and one_of
 * words are stored data: renaming one means converting existing rows as well.
 */
#include "market/db/models/transactions.hpp"

#include "market/db/models/words.hpp"

namespace market::db::models {

// One table holds every kind of document, told apart by doc_type, which is required and has no
// default, so the creator has to choose it. The other worded columns, except fx_code, start from a
// default that is in their own list. A change to such a list must keep its default in it.
// party_name and user_name stand beside nullable ids, so a document can carry a name without
// pointing to a stored party or user.
const Table& documents() {
  // Initialisation of a local static runs once even when several threads make the first call
  // together, so callers need no lock. Dates are text compared byte by byte, so ranges and
  // newest-first order hold only while they are written year first with padded parts: month "02"
  // sorts before "10", but an unpadded "2" sorts after it. Amounts are integers, which keeps sums
  // exact; only the area and the exchange rate are floating.
  static const Table table = synced_table(
      "documents",
      {
          text("doc_type")
              .required()
              .indexed()
              .one_of({"satis", "alis", "satis_iade", "alis_iade", "teklif", "siparis", "tsiparis",
                       "deaktivasyon"}),
          text("no").indexed(),
          text("date").required().indexed(),
          text("party_id").nullable().indexed(),
          text("party_name"),
          text("warehouse_id").nullable(),
          text("user_id").nullable(),
          text("user_name"),
          text("status").def("tamam").one_of(
              {"tamam", "iptal", "acik", "onaylandi", "kismi", "reddedildi", "donustu"}),
          integer("price_list").def(1),
          integer("gross"),
          integer("discount"),
          integer("kdv"),
          integer("total"),
          integer("paid"),
          integer("credit"),
          text("due_date").nullable(),
          text("invoice_kind").def("fis").one_of({"fis", "fatura", "e-fatura", "e-arsiv"}),
          text("supplier_doc_no"),
          long_text("note"),
          text("ref_doc_id").nullable().indexed(),
          text("buyer_type").def("uretici").one_of({"uretici", "depo"}),
          text("buyer_tc"),
          text("cks_no"),
          text("recete_no"),
          text("sms_code"),
          text("taahhut_no"),
          text("crop"),
          floating("area_dekar"),
          text("target_pest"),
          text("bku_status").def("yok").one_of({"yok", "bekliyor", "bildirildi", "iptal_bekliyor"}),
          text("bku_ref"),
          text("gts_status").def("yok").one_of({"yok", "bekliyor", "bildirildi", "iptal_bekliyor"}),
          text("gts_ref"),
          text("efatura_status").def("yok").one_of({"yok", "bekliyor", "gonderildi", "hata"}),
          text("efatura_uuid"),
          text("fiscal_status").def("yok").one_of({"yok", "basildi", "hata"}),
          text("fiscal_no"),
          text("valid_until").nullable(),
          text("order_id").nullable(),
          text("price_list_id").nullable(),
          text("fx_code").one_of(currencies()),
          floating("fx_rate"),
          json_list("campaigns"),
      },
      // The document list reads the newest first, of the whole shop or of one party; the start
      // screen counts the few documents waiting for the Ministry without reading the others.
      {Index{"ix_documents_org_date", {"org_id", "date"}},
       Index{"ix_documents_party_date", {"party_id", "date"}},
       Index{"ix_documents_org_bku", {"org_id", "bku_status"}},
       Index{"ix_documents_org_gts", {"org_id", "gts_status"}}});
  return table;
}

// Lines are found through the index on doc_id, which is required, so a line cannot be stored
// without a document. product_id may be null while name is required: a line that matches no stored
// product still has a text to show. discount_pct is floating, but the discount, kdv and total
// amounts beside it are integers, so the rounded results are stored and need not be worked out
// again from the percentage.
const Table& doc_lines() {
  static const Table table = synced_table("doc_lines", {
                                                           text("doc_id").required().indexed(),
                                                           text("product_id").nullable().indexed(),
                                                           text("name").required(),
                                                           text("unit").def("adet"),
                                                           integer("qty"),
                                                           integer("price"),
                                                           floating("discount_pct"),
                                                           integer("discount"),
                                                           integer("kdv_rate"),
                                                           integer("kdv"),
                                                           integer("total"),
                                                           integer("cost"),
                                                           text("lot"),
                                                           text("skt"),
                                                           json_list("serials"),
                                                           json_list("codes"),
                                                           integer("delivered"),
                                                           integer("campaign_discount"),
                                                           integer("fx_price"),
                                                           integer("sort"),
                                                           text("ref_line_id").nullable().indexed(),
                                                       });
  return table;
}

// No column holds a running stock, so adding, changing or dropping a row changes the stock of its
// product in its warehouse. qty is required but the declaration sets no rule on its sign: rows of
// 10 and -3 sum to 7. doc_id is nullable, which leaves room for movements that no document caused.
// kind has no default, so a movement cannot slip in under a wrong one.
const Table& stock_moves() {
  // Column order matters in these indexes. org_id and kind are matched by equality and come before
  // date, which is read as a range; with date first, a period would also have to pass over the
  // other kinds. created_at at the end orders movements that share a date.
  static const Table table = synced_table(
      "stock_moves",
      {
          text("product_id").required().indexed(),
          text("warehouse_id").required().indexed(),
          integer("qty").required(),
          text("kind").required().one_of({"alis", "satis", "satis_iade", "alis_iade", "acilis",
                                          "duzeltme", "fire", "imha", "transfer", "sayim"}),
          integer("unit_cost"),
          text("lot"),
          text("skt"),
          json_list("serials"),
          text("doc_id").nullable().indexed(),
          text("date").required().indexed(),
          text("note"),
          text("user_name"),
      },
      // Selling speed reads the organisation's sales of a period, not its whole history; the
      // movement list reads the newest first.
      {Index{"ix_stock_prod_wh", {"product_id", "warehouse_id"}},
       Index{"ix_stock_moves_org_kind_date", {"org_id", "kind", "date"}},
       Index{"ix_stock_moves_org_date", {"org_id", "date", "created_at"}}});
  return table;
}

// Each entry belongs to a party, and the balance is the sum of amount, so no stored total has to
// be kept in step. doc_id, cash_move_id and check_id are separate nullable links to what caused
// the entry; only doc_id is indexed, so finding entries by the other two cannot use an index of
// their own. fx_amount stands beside amount, with fx_code naming its currency from the same shared
// list as documents.
const Table& ledger() {
  // Equality on org_id and party_id narrows the index to one party, and the rest of the key is
  // already the order of reading. created_at settles the order of entries with the same date, so a
  // running balance comes out the same each time.
  static const Table table = synced_table(
      "ledger",
      {
          text("party_id").required().indexed(),
          integer("amount").required(),
          text("kind").required().one_of({"satis", "tahsilat", "alis", "odeme", "satis_iade",
                                          "alis_iade", "acilis", "vade_farki", "kur_farki", "cek",
                                          "senet"}),
          text("date").required().indexed(),
          text("due_date").nullable(),
          text("doc_id").nullable().indexed(),
          text("cash_move_id").nullable(),
          text("check_id").nullable(),
          text("description"),
          text("fx_code").one_of(currencies()),
          integer("fx_amount"),
          text("user_name"),
      },
      // A party's balance is summed over its own entries, not the organisation's whole ledger;
      // its statement and ageing read them in date order without sorting.
      {Index{"ix_ledger_org_party_date", {"org_id", "party_id", "date", "created_at"}}});
  return table;
}

// kind and method are independent: kind says what the movement was for and must be given, while
// method falls back to "nakit" when left out, so code that records another method has to set it.
// transfer_id, party_id and category_id are nullable because a movement need not have any of them.
const Table& cash_moves() {
  // In the account index, org_id, account_id and deleted are matched by equality, date bounds the
  // range, and amount comes last because it is only read, not searched. Without amount or deleted
  // in the key, summing a balance would have to visit the table rows too.
  static const Table table = synced_table(
      "cash_moves",
      {
          text("account_id").required().indexed(),
          integer("amount").required(),
          text("kind").required().one_of({"satis", "alis", "iade", "tahsilat", "odeme", "gelir",
                                          "gider", "virman", "cek_tahsil"}),
          text("method").def("nakit").one_of({"nakit", "kart", "havale", "cek", "senet"}),
          text("date").required().indexed(),
          text("party_id").nullable(),
          text("doc_id").nullable().indexed(),
          text("category_id").nullable(),
          text("transfer_id").nullable(),
          text("description"),
          text("user_name"),
          // The portfolio item a cheque's or note's money moved for, so that a bounce can take
          // back the collection it had brought in.
          text("check_id").nullable().indexed(),
      },
      // The cash report reads one period of the organisation's movements; an account's balance,
      // to a day or in all, is summed from the index alone.
      {Index{"ix_cash_moves_org_date", {"org_id", "date"}},
       Index{"ix_cash_moves_org_account", {"org_id", "account_id", "deleted", "date", "amount"}}});
  return table;
}

// A new row starts as "cek", "alinan" and "portfoy", so a caller that records a note or one given
// out must set kind or direction; leaving them out stores the defaults without an error. amount,
// due_date and date have no such fallback and must be set before the flush. Only due_date is
// indexed here, which suits looking for items by when they fall due.
const Table& checks() {
  static const Table table = synced_table(
      "checks", {
                    text("kind").def("cek").one_of({"cek", "senet"}),
                    text("direction").def("alinan").one_of({"alinan", "verilen"}),
                    text("party_id").nullable(),
                    integer("amount").required(),
                    text("due_date").required().indexed(),
                    text("serial_no"),
                    text("bank"),
                    text("branch_name"),
                    text("drawer"),
                    text("guarantor"),
                    text("status").def("portfoy").one_of(
                        {"portfoy", "verildi", "tahsil", "ciro", "karsiliksiz", "odendi", "iade"}),
                    text("endorsed_to").nullable(),
                    text("date").required(),
                    text("note"),
                });
  return table;
}

// Each row is one instalment of a party; doc_id is nullable, so a plan can exist without a
// document. amount, paid and returned are three separate integers, and the declaration states no
// relation between them: code that changes one has to keep the others in agreement. no starts at
// 1, so rows of a longer plan need their number set.
const Table& installments() {
  static const Table table =
      synced_table("installments",
                   {
                       text("party_id").required().indexed(),
                       text("doc_id").nullable().indexed(),
                       integer("no").def(1),
                       text("due_date").required().indexed(),
                       integer("amount").required(),
                       integer("paid"),
                       text("note"),
                       integer("returned"),
                   },
                   // A party's instalments are settled and listed through an index on
                   // organisation and party, not over every instalment of the organisation.
                   {Index{"ix_installments_org_party", {"org_id", "party_id"}}});
  return table;
}

// The counted items sit in one JSON list inside the row rather than in a table of their own.
// Changing one item therefore writes the whole list again, and a search for a product inside
// counts has no column index to use. status starts at "acik" and has just one other word,
// "uygulandi".
const Table& stock_counts() {
  static const Table table =
      synced_table("stock_counts", {
                                       text("warehouse_id").required(),
                                       text("date").required(),
                                       text("status").def("acik").one_of({"acik", "uygulandi"}),
                                       json_list("lines"),
                                       text("note"),
                                       text("user_name"),
                                   });
  return table;
}

// summary is a stored JSON object, so it keeps the figures written at closing even if movements of
// that day change later. counted_cash and diff have integer columns of their own, which lets SQL
// read or sum them without opening the JSON.
const Table& day_closings() {
  static const Table table = synced_table("day_closings", {
                                                              text("date").required().indexed(),
                                                              json_object("summary"),
                                                              integer("counted_cash"),
                                                              integer("diff"),
                                                              text("user_name"),
                                                              text("note"),
                                                          });
  return table;
}

// entity and entity_id are plain texts rather than a link to one table, so a single log can
// describe rows of different tables. Only action is required. No time column is declared here:
// when an entry was made has to be read from the creation time that synced_table adds.
const Table& audit_log() {
  static const Table table = synced_table("audit_log", {
                                                           text("user_name"),
                                                           text("action").required(),
                                                           text("entity"),
                                                           text("entity_id"),
                                                           long_text("detail"),
                                                       });
  return table;
}

// ref is indexed so that a link can be found by its reference alone. amount and paid_amount are
// separate, so a payment that differs from the sum asked for can be recorded as it came.
// cash_move_id is nullable because a link exists before any money has moved.
const Table& payment_links() {
  static const Table table = synced_table(
      "payment_links", {
                           text("party_id").nullable().indexed(),
                           text("party_name"),
                           integer("amount"),
                           text("description"),
                           text("provider").def("paytr"),
                           text("ref").indexed(),
                           text("url"),
                           text("status").def("bekliyor").one_of({"bekliyor", "odendi", "iptal"}),
                           text("paid_at"),
                           integer("paid_amount"),
                           text("cash_move_id").nullable(),
                       });
  return table;
}

}  // namespace market::db::models
