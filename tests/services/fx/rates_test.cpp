/*
 * Checks exchange rates from the bank's XML file to prices and party balances in lira. The first
 * tests feed text straight to the parser. The others use a fake bank server and a clock moved by
 * hand, so the age of the stored record decides whether rates() answers from the database or
 * fetches. Prices and exchange differences then build on that record, and a rate that cannot be
 * used stops them with a refusal. The fetch gate is shared state outside the fixture and has to be
 * cleared between tests.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "market/config.hpp"
#include "market/core/errors.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/kv.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/fx/fetch.hpp"
#include "market/services/fx/party.hpp"
#include "market/services/fx/prices.hpp"
#include "market/services/fx/rates.hpp"
#include "tests/support/databases.hpp"
#include "tests/support/fakes/fake_rates_server.hpp"
#include "tests/support/refusals.hpp"
#include "tests/support/rows.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::services {
namespace {

using nlohmann::json;
using test::expect_refused;
namespace models = db::models;

// Starts with a space because the currency code is put in front, as in "EUR kuru alınamadı".
const std::string RATE_MISSING =
    " kuru alınamadı. İnternet bağlantısını kontrol edin veya kuru elle girin.";

// 09:00 in Istanbul on 10 May 2026, in seconds.
constexpr std::int64_t T0 = 1778392800;

// Builds a rates file around the given currency elements. The root attributes are passed as raw
// text, so a case can leave them out or give both date names.
std::string file_with(const std::string& root_attributes, const std::string& currencies) {
  return "<?xml version=\"1.0\"?><Tarih_Date " + root_attributes + ">" + currencies +
         "</Tarih_Date>";
}

// Takes the whole code attribute, not just the code, so that a case can choose the attribute name
// or give two that disagree.
std::string currency(const std::string& code_attribute, const std::string& unit,
                     const std::string& buying, const std::string& selling) {
  return "<Currency " + code_attribute + "><Unit>" + unit + "</Unit><ForexBuying>" + buying +
         "</ForexBuying><ForexSelling>" + selling + "</ForexSelling></Currency>";
}

TEST(RatesFile, GivesTheHandledCurrenciesPerOneUnit) {
  const json record = parse_rates_file(test::rates_file(), 123.5);
  EXPECT_EQ(record, (json{{"tarih", "10.05.2026"},
                          {"_at", 123.5},
                          {"kaynak", "TCMB"},
                          {"USD", {{"alis", 32.1}, {"satis", 32.1234}}},
                          {"EUR", {{"alis", 35.0}, {"satis", 35.5}}},
                          {"GBP", {{"alis", 41.0}, {"satis", 41.2}}}}));
}

// When both names are present, Tarih wins over Date and CurrencyCode over Kod: the first case
// yields USD and no EUR. Without a date the field is an empty string, not an error. An empty unit
// counts as 1, so 30 and 31 come through unchanged.
TEST(RatesFile, ReadsTheOlderAttributeNamesAndAnEmptyUnit) {
  const struct {
    std::string root;
    std::string code;
    std::string tarih;
  } cases[] = {{"Tarih=\"09.05.2026\" Date=\"05/09/2026\"", "CurrencyCode=\"USD\" Kod=\"EUR\"",
                "09.05.2026"},
               {"Date=\"05/09/2026\"", "Kod=\"USD\"", "05/09/2026"},
               {"", "Kod=\"USD\"", ""}};
  for (const auto& c : cases) {
    const json record = parse_rates_file(file_with(c.root, currency(c.code, "", "30", "31")), 1);
    EXPECT_EQ(record["tarih"], c.tarih) << c.root;
    EXPECT_EQ(record["USD"], (json{{"alis", 30.0}, {"satis", 31.0}})) << c.root;
    EXPECT_FALSE(record.contains("EUR")) << c.root;
  }
}

// One bad value among unit, buying and selling drops the whole currency, since half a rate would
// be of no use to callers that ask for either side. "nan" and "inf" may parse as numbers and 1e999
// is too large for a double, so a plain "is it a number" test is not enough. A unit of 0 cannot be
// divided by.
TEST(RatesFile, ARateThatIsNotAFiniteNumberAboveZeroIsLeftOut) {
  const struct {
    std::string unit, buying, selling;
  } bad[] = {{"1", "30", "0"},   {"1", "-30", "31"}, {"1", "", "31"},
             {"1", "30", "abc"}, {"0", "30", "31"},  {"1", "nan", "31"},
             {"1", "30", "inf"}, {"x", "30", "31"},  {"1", "30", "1e999"}};
  for (const auto& c : bad) {
    const std::string file =
        file_with("Tarih=\"x\"", currency("CurrencyCode=\"USD\"", c.unit, c.buying, c.selling) +
                                     currency("CurrencyCode=\"EUR\"", "1", "35", "36"));
    const json record = parse_rates_file(file, 1);
    EXPECT_FALSE(record.contains("USD")) << c.unit << " " << c.buying << " " << c.selling;
    // The sound EUR entry next to the bad one has to survive, so a bad currency does not spoil the
    // file.
    EXPECT_TRUE(record.contains("EUR"));
  }
}

// JPY has valid numbers but is not among the handled currencies, so the file counts as having no
// rate, just like a USD entry of zeros. Text that is not XML gets a different message.
TEST(RatesFile, AFileWithoutAUsableRateOrNotXmlIsAFailure) {
  const struct {
    std::string text, error;
  } cases[] = {
      {file_with("", currency("CurrencyCode=\"JPY\"", "1", "1", "1")),
       "TCMB yanıtında kur bulunamadı"},
      {file_with("", currency("CurrencyCode=\"USD\"", "1", "0", "0")),
       "TCMB yanıtında kur bulunamadı"},
      {"<html><body>bakım", "TCMB yanıtı XML değil"},
  };
  for (const auto& c : cases) {
    try {
      parse_rates_file(c.text, 1);
      // Records the failure and goes on, so the remaining cases are still tried.
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

// A shop whose rates come from a fake bank; time starts at T0 and moves by hand.
class FxTest : public test::DatabaseTest {
 protected:
  // The settings point the service at the fake bank and have to be installed before the first call
  // that may fetch. The clock is set as well, because the age of a record is measured against it.
  void SetUp() override {
    DatabaseTest::SetUp();
    install_settings(
        load_settings({{"MARKET_DATA_DIR", data_dir.str()}, {"MARKET_TCMB_URL", bank.url()}}));
    // The gate remembers earlier fetch attempts. Left as it was, a failed attempt in one test
    // could hold back the first fetch of the next.
    rates_fetch_gate().clear();
    at(0);
    session = std::make_unique<db::Session>(local());
    ctx = std::make_unique<Ctx>(
        Ctx{*session,
            "org",
            "A",
            "u1",
            "Ayşe",
            "owner",
            {"settings.manage", "product.manage", "cash.manage", "price.view_cost"}});
  }
  void TearDown() override {
    ctx.reset();
    session.reset();
    rates_fetch_gate().clear();
    DatabaseTest::TearDown();
  }

  // Sets the clock to `seconds` after T0.
  static void at(std::int64_t seconds) {
    // The clock works in milliseconds while T0 and the offsets are in seconds.
    core::set_wall_clock([seconds] { return (T0 + seconds) * 1000; });
  }

  // Writes the record under the key that the service itself uses and commits, so that sessions on
  // other threads see it too.
  void store(const json& record) {
    db::kv_set(*session, rates_key(*session, "org"), record.dump());
    session->commit();
  }

  json stored() {
    // A second session shows only what was committed. With nothing stored the result is an empty
    // object.
    db::Session other(local());
    return json::parse(db::kv_get(other, "kurlar", "{}"));
  }

  // Copies the context with one permission less. The copy works on the same session, so a test
  // that uses it rolls back that session afterwards.
  Ctx without(const std::string& perm) {
    Ctx other = *ctx;
    other.perms.erase(perm);
    return other;
  }

  test::TempDir data_dir;
  test::FakeRatesServer bank;
  std::unique_ptr<db::Session> session;
  std::unique_ptr<Ctx> ctx;
};

// The hour is inclusive: a record aged exactly 3600 seconds is used without a request, and one
// aged 3601 seconds is fetched again. The hit counter tells the two apart, since the rates
// themselves would look the same.
TEST_P(FxTest, AnOldRecordIsRefreshedFromTheBankAndKeptForAnHour) {
  const json fresh = rates(*ctx);
  session->commit();
  EXPECT_EQ(fresh["kaynak"], "TCMB");
  EXPECT_EQ(fresh["_at"], static_cast<double>(T0));
  EXPECT_EQ(stored(), fresh);
  EXPECT_EQ(bank.hits(), 1);

  at(3600);
  EXPECT_EQ(rates(*ctx), fresh);
  EXPECT_EQ(bank.hits(), 1);
  at(3601);
  EXPECT_EQ(rates(*ctx)["_at"], static_cast<double>(T0 + 3601));
  EXPECT_EQ(bank.hits(), 2);
}

TEST_P(FxTest, AFailedFetchKeepsTheOldRecordAndIsRetriedAtMostOnceAMinute) {
  // Two hours old, so a fetch is due from the start.
  const json old = {{"_at", T0 - 7200}, {"kaynak", "elle"}, {"USD", {{"alis", 30}, {"satis", 30}}}};
  store(old);
  const struct {
    int status;
    // Three kinds of failure: an error status, well-formed XML without rates, and a body that is
    // not XML. Each has to leave the old record in use.
    std::string body;
  } failures[] = {{500, "hata"}, {200, "<Tarih_Date/>"}, {200, "bakımdayız"}};
  std::int64_t now = 0;
  int hits = 0;
  for (const auto& failure : failures) {
    bank.answer(failure.status, failure.body);
    at(now);
    EXPECT_EQ(rates(*ctx), old) << failure.body;
    EXPECT_EQ(bank.hits(), ++hits) << failure.body;
    // The rounds begin at 0, 60 and 120 seconds and make one request each. The call 59 seconds
    // later must not make another, while the one at 60 seconds may. After the loop the time is 180
    // with three requests made, and the fourth succeeds.
    at(now + 59);
    EXPECT_EQ(rates(*ctx), old) << failure.body;
    EXPECT_EQ(bank.hits(), hits) << "retried within a minute: " << failure.body;
    now += 60;
  }
  bank.answer(200, test::rates_file());
  at(now);
  EXPECT_EQ(rates(*ctx)["kaynak"], "TCMB");
  EXPECT_EQ(bank.hits(), hits + 1);
}

// The bank holds back its answer to the thread's request. A second caller must neither wait for it
// nor send its own request, so it gets the old record while the hit count stays at 1. The thread
// that did the fetching receives the new rates.
TEST_P(FxTest, WhileOneFetchRunsOtherRequestsUseTheOldRecordAtOnce) {
  const json old = {{"_at", 0}, {"kaynak", "elle"}, {"USD", {{"alis", 30}, {"satis", 30}}}};
  store(old);
  std::shared_future<void> entered = bank.hold();
  json first;
  std::thread waiting([&] {
    // The thread opens its own session, so the two calls do not share one across threads.
    db::Session own(local());
    Ctx other{own, "org", "A", "u1", "Ayşe", "owner", {}};
    first = rates(other);
  });
  // Makes sure the fetch is under way before the main thread asks; otherwise the main thread might
  // become the one that fetches.
  ASSERT_EQ(entered.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(rates(*ctx), old);
  EXPECT_EQ(bank.hits(), 1);
  bank.release();
  waiting.join();
  EXPECT_EQ(first["kaynak"], "TCMB");
}

// Lira itself, written as "" or "TRY", has rate 1. The selling side is the default, so USD gives
// 32.5 unless "alis" is asked for. Zero, a negative number, a number stored as text, null and an
// absent currency are refused alike.
TEST_P(FxTest, ARateIsLiraPerUnitAndAMissingOrUnusableOneFailsWithTheMessage) {
  store({{"_at", T0},
         {"USD", {{"alis", 32.1}, {"satis", 32.5}}},
         {"EUR", {{"alis", 0}, {"satis", -1}}},
         {"GBP", {{"alis", "41"}, {"satis", nullptr}}}});
  EXPECT_EQ(rate(*ctx, ""), 1.0);
  EXPECT_EQ(rate(*ctx, "TRY"), 1.0);
  EXPECT_EQ(rate(*ctx, "USD"), 32.5);
  EXPECT_EQ(rate(*ctx, "USD", "alis"), 32.1);
  for (const char* code : {"EUR", "GBP", "JPY"}) {
    for (const char* side : {"alis", "satis"}) {
      expect_refused([&] { rate(*ctx, code, side); }, code + RATE_MISSING);
    }
  }
  // The record is fresh, so an unusable rate does not set off a fetch.
  EXPECT_EQ(bank.hits(), 0);
}

TEST_P(FxTest, AManualRateIsBothSidesAndIsUsedForAnHourEvenWhenTheBankAnswers) {
  store({{"_at", T0},
         {"kaynak", "TCMB"},
         {"EUR", {{"alis", 35}, {"satis", 35.5}}},
         {"GBP", {{"alis", 41}, {"satis", 41.2}}}});
  at(10);
  // A decimal comma is accepted and the one value fills both sides. Blank text and null mean "no
  // change", so EUR and GBP keep their different buying and selling rates. The source becomes
  // "elle" for the record as a whole.
  const json record = set_manual(*ctx, {{"USD", "32,75"}, {"EUR", " "}, {"GBP", nullptr}});
  EXPECT_EQ(record, (json{{"_at", static_cast<double>(T0 + 10)},
                          {"kaynak", "elle"},
                          {"tarih", "2026-05-10"},
                          {"USD", {{"alis", 32.75}, {"satis", 32.75}}},
                          {"EUR", {{"alis", 35}, {"satis", 35.5}}},
                          {"GBP", {{"alis", 41}, {"satis", 41.2}}}}));
  EXPECT_EQ(stored(), record);
  EXPECT_EQ(set_manual(*ctx, {{"EUR", 36}})["EUR"], (json{{"alis", 36}, {"satis", 36}}));

  // The manual record was set at second 10. At 3610 it is exactly an hour old and still used; one
  // second later the bank's 32.1234 replaces the 32.75.
  at(3610);
  EXPECT_EQ(rate(*ctx, "USD"), 32.75);
  EXPECT_EQ(bank.hits(), 0);
  at(3611);
  EXPECT_EQ(rate(*ctx, "USD"), 32.1234);
  EXPECT_EQ(bank.hits(), 1);
}

TEST_P(FxTest, AManualRateOfZeroNegativeOrNotFiniteIsRefusedAndNothingIsStored) {
  const json before = {{"_at", T0}, {"kaynak", "TCMB"}, {"USD", {{"alis", 32}, {"satis", 32}}}};
  store(before);
  for (const json& value : {json(0), json(0.0), json(-1), json("-2,5"), json("0,00"), json("inf"),
                            json("nan"), json("-inf")}) {
    expect_refused(
        [&] {
          // The valid EUR beside the bad USD shows that the call is all or nothing: the final
          // check finds neither of them stored.
          set_manual(*ctx, {{"EUR", 35}, {"USD", value}});
        },
        "USD kuru sıfırdan büyük bir sayı olmalı");
    session->rollback();
  }
  // Text that is no number at all ends in std::invalid_argument, a different error from the
  // refusal given for numbers out of range.
  EXPECT_THROW(set_manual(*ctx, {{"USD", "otuz"}}), std::invalid_argument);
  session->rollback();
  Ctx cashier = without("settings.manage");
  expect_refused(
      [&] {
        set_manual(cashier, {{"USD", 33}});
      },
      "Bu işlem için yetkiniz yok: Ayarlar", "yetki");
  session->rollback();
  EXPECT_EQ(stored(), before);
}

// On the cloud database the key carries the organisation, so 40 and 41 stand side by side. The
// local database uses one plain key whatever organisation is passed.
TEST_P(FxTest, EachOrganisationOfTheCloudKeepsItsOwnRates) {
  db::Session cloud_session(cloud());
  Ctx first{cloud_session, "org1", std::nullopt, "u", "U", "owner", {"settings.manage"}};
  Ctx second{cloud_session, "org2", std::nullopt, "u", "U", "owner", {"settings.manage"}};
  EXPECT_EQ(rates_key(cloud_session, "org1"), "kurlar:org1");
  EXPECT_EQ(rates_key(*session, "org1"), "kurlar");
  set_manual(first, {{"USD", 40}});
  set_manual(second, {{"USD", 41}});
  EXPECT_EQ(rate(first, "USD"), 40);
  EXPECT_EQ(rate(second, "USD"), 41);
}

// Product A is inactive and still gets new prices. B has only a foreign buying price, so its
// selling price stays 500. C is not marked fx_auto and is left alone. Both the buying and the
// selling price are computed with the selling rate of 32.1234, not the buying rate of 32.
TEST_P(FxTest, ForeignPricedProductsFollowTheSellingRate) {
  store({{"_at", T0}, {"USD", {{"alis", 32}, {"satis", 32.1234}}}});
  auto product = [&](const std::string& name, const json& fields) {
    json all = fields;
    all["name"] = name;
    db::RowPtr row = ctx->create(models::products(), test::fields_of(all));
    session->commit();
    return row;
  };
  const db::RowPtr auto_usd = product("A", {{"fx_code", "USD"},
                                            {"fx_price", 1050},
                                            {"fx_buy_price", 800},
                                            {"fx_auto", true},
                                            {"sale_price", 100},
                                            {"active", false}});
  const db::RowPtr buy_only = product(
      "B", {{"fx_code", "USD"}, {"fx_buy_price", 100}, {"fx_auto", true}, {"sale_price", 500}});
  const db::RowPtr manual =
      product("C", {{"fx_code", "USD"}, {"fx_price", 1000}, {"sale_price", 700}});
  // The result counts changed selling prices: B's new buying price does not add to it. A second
  // run at the same rate finds nothing to change and returns 0.
  EXPECT_EQ(update_product_prices(*ctx), 1);
  EXPECT_EQ(update_product_prices(*ctx), 0);

  // Read through another session with no commit by the test in between, so update_product_prices
  // has to commit its own work.
  db::Session check(local());
  const db::RowPtr a = check.get(models::products(), auto_usd->id());
  EXPECT_EQ(a->integer("sale_price"), 33730);  // 1050 × 32.1234 = 33729.57
  EXPECT_EQ(a->integer("buy_price"), 25699);   // 800 × 32.1234 = 25698.72
  const db::RowPtr b = check.get(models::products(), buy_only->id());
  EXPECT_EQ(b->integer("sale_price"), 500);
  // 100 × 32.1234 = 3212.34, rounded to 3212.
  EXPECT_EQ(b->integer("buy_price"), 3212);
  EXPECT_EQ(check.get(models::products(), manual->id())->integer("sale_price"), 700);
  const auto history = check.query(models::price_history()).all();
  // Only a change of the selling price goes into the history, so there is one row for A, none for
  // B's buying price and none from the second run.
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]->text("product_id"), auto_usd->id());
  EXPECT_EQ(history[0]->integer("old"), 100);
  EXPECT_EQ(history[0]->integer("new"), 33730);
  EXPECT_EQ(history[0]->text("reason"), "Kur güncellemesi USD 32.1234");
  // Each run leaves an audit entry, even the one that changed nothing.
  const auto audits = check.query(models::audit_log()).order_by("seq").all();
  ASSERT_EQ(audits.size(), 2u);
  EXPECT_EQ(audits[0]->text("action"), "kur_fiyat");
  EXPECT_EQ(audits[0]->text("detail"), "1 ürünün fiyatı kurla güncellendi");
  EXPECT_EQ(audits[1]->text("detail"), "0 ürünün fiyatı kurla güncellendi");
}

// The USD product could be priced, but the EUR one has no usable rate. The update is refused as a
// whole, so the USD price stays 0 and no history is written.
TEST_P(FxTest, AMissingRateAbortsTheWholePriceUpdate) {
  store(
      {{"_at", T0}, {"USD", {{"alis", 32}, {"satis", 32}}}, {"EUR", {{"alis", 0}, {"satis", 0}}}});
  const db::RowPtr usd =
      ctx->create(models::products(),
                  {{"name", "A"}, {"fx_code", "USD"}, {"fx_price", 100}, {"fx_auto", true}});
  ctx->create(models::products(),
              {{"name", "B"}, {"fx_code", "EUR"}, {"fx_price", 100}, {"fx_auto", true}});
  session->commit();
  expect_refused([&] { update_product_prices(*ctx); }, "EUR" + RATE_MISSING);
  session->rollback();
  Ctx cashier = without("product.manage");
  // The EUR rate is still unusable here, yet the answer is about the permission, so that is
  // checked before the rates.
  expect_refused([&] { update_product_prices(cashier); },
                 "Bu işlem için yetkiniz yok: Ürün kartı düzenleme", "yetki");
  session->rollback();
  db::Session check(local());
  EXPECT_EQ(check.get(models::products(), usd->id())->integer("sale_price"), 0);
  EXPECT_EQ(check.query(models::price_history()).count(), 0);
}

// A party with ledger entries of its own, in branch A.
class FxPartyTest : public FxTest {
 protected:
  db::RowPtr party(const std::string& currency) {
    db::RowPtr row =
        ctx->create(models::parties(), {{"name", "Tedarikçi"}, {"currency", currency}});
    session->commit();
    return row;
  }
  // The fixed fields are written over `extra`, so a test can add currency fields or the deleted
  // mark but cannot change the party, amount, kind or date this way.
  void entry(const db::RowPtr& party, std::int64_t amount, const json& extra) {
    json fields = extra;
    fields["party_id"] = party->id();
    fields["amount"] = amount;
    fields["kind"] = "satis";
    fields["date"] = "2026-05-10T09:00:00";
    ctx->create(models::ledger(), test::fields_of(fields));
    session->commit();
  }
};

// The foreign balance of 2000 is worth 2000 × 32.5 = 65000 lira cents against 60000 in the ledger,
// so 5000 is posted. The deleted entry counts in neither balance, and the 700 in EUR is not added
// to the USD balance.
TEST_P(FxPartyTest, TheExchangeDifferenceBringsTheLiraBalanceToTheForeignOneAtTodaysRate) {
  store({{"_at", T0}, {"USD", {{"alis", 32}, {"satis", 32.5}}}});
  const db::RowPtr usd = party("USD");
  entry(usd, 60000, {{"fx_code", "USD"}, {"fx_amount", 2000}});
  entry(usd, 1000, {{"fx_code", "USD"}, {"fx_amount", 500}, {"deleted", true}});
  entry(usd, 0, {{"fx_code", "EUR"}, {"fx_amount", 700}});
  const json summary = {{"currency", "USD"}, {"balance_fx", 2000},  {"balance_tl", 60000},
                        {"rate", 32.5},      {"tl_at_rate", 65000}, {"kur_farki", 5000}};
  EXPECT_EQ(fx_summary(*ctx, usd->id()), summary);

  json posted = summary;
  posted["posted"] = 5000;
  EXPECT_EQ(post_exchange_diff(*ctx, usd->id()), posted);
  EXPECT_EQ(party_balance(*ctx, usd->id()), 65000);
  const db::RowPtr diff = session->query(models::ledger()).where("kind", "kur_farki").first();
  ASSERT_TRUE(diff);
  EXPECT_EQ(diff->integer("amount"), 5000);
  EXPECT_EQ(diff->text("description"), "Kur farkı (USD 32.5000)");
  // The posting carries no foreign amount. Otherwise it would change the very foreign balance that
  // the difference was worked out from.
  EXPECT_EQ(diff->integer("fx_amount"), 0);
  EXPECT_EQ(diff->text("date"), "2026-05-10T09:00:00");
  const db::RowPtr audit = session->query(models::audit_log()).first();
  ASSERT_TRUE(audit);
  EXPECT_EQ(audit->text("action"), "kur_farki");
  EXPECT_EQ(audit->text("entity_id"), usd->id());
  EXPECT_EQ(audit->text("detail"), "5000 kuruş");

  // The lira balance now matches the rate, so a repeated call posts 0 and adds no empty ledger
  // entry.
  EXPECT_EQ(post_exchange_diff(*ctx, usd->id())["posted"], 0);
  EXPECT_EQ(session->query(models::ledger()).where("kind", "kur_farki").count(), 1);
}

// At a rate of 0.5, which a double holds exactly, odd amounts land on true halves: 2.5 becomes 2,
// 3.5 becomes 4, -2.5 becomes -2 and 1.5 becomes 2. Rounding halves away from zero would give 3
// for the first case.
TEST_P(FxPartyTest, TheLiraValueAtTheRateRoundsHalfToEven) {
  store({{"_at", T0}, {"EUR", {{"alis", 0.5}, {"satis", 0.5}}}});
  const struct { std::int64_t fx, lira; } cases[] = {{5, 2}, {7, 4}, {-5, -2}, {3, 2}};
  for (const auto& c : cases) {
    const db::RowPtr eur = party("EUR");
    entry(eur, 0, {{"fx_code", "EUR"}, {"fx_amount", c.fx}});
    EXPECT_EQ((*fx_summary(*ctx, eur->id()))["tl_at_rate"], c.lira) << c.fx;
  }
}

TEST_P(FxPartyTest, OnlyAForeignCurrencyPartyWithAUsableRateGetsADifference) {
  store({{"_at", T0}, {"GBP", {{"alis", 0}, {"satis", 0}}}});
  const db::RowPtr lira = party("");
  const db::RowPtr gbp = party("GBP");
  entry(gbp, 1000, {{"fx_code", "GBP"}, {"fx_amount", 100}});
  // For a party kept in lira the summary is empty and not an error, while posting a difference for
  // the same party is refused.
  EXPECT_EQ(fx_summary(*ctx, lira->id()), std::nullopt);
  expect_refused([&] { post_exchange_diff(*ctx, lira->id()); }, "Bu cari dövizli değil");
  expect_refused([&] { post_exchange_diff(*ctx, gbp->id()); }, "GBP" + RATE_MISSING);
  expect_refused([&] { fx_summary(*ctx, "missing"); }, "Cari bulunamadı", "bulunamadi");
  Ctx cashier = without("cash.manage");
  // This party's rate is unusable as well, but the permission is refused first.
  expect_refused([&] { post_exchange_diff(cashier, gbp->id()); },
                 "Bu işlem için yetkiniz yok: Kasa / banka hareketi, tahsilat, ödeme", "yetki");
  session->rollback();
  // None of the refused calls may have touched the ledger, so the balance is still the 1000
  // entered above.
  EXPECT_EQ(party_balance(*ctx, gbp->id()), 1000);
}

MARKET_BOTH_DATABASES(FxTest);
// FxPartyTest takes over the fixture code of FxTest but not its tests or its instantiation, so it
// needs its own line.
MARKET_BOTH_DATABASES(FxPartyTest);

}  // namespace
}  // namespace market::services
