/*
 * Tests the endpoint that sends a stored sale to the fiscal register, for the simulator, an
 * external register, no register and brands without a driver. Each test picks a brand in the
 * branch settings, makes sales through the till and posts their ids to `/api/local/fiscal/`. The
 * outcome is then read from the database as well as from the reply: the document's `fiscal_status`
 * and `fiscal_no`, its sync stamps and the audit log.
 */
#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <set>
#include <vector>

#include "market/db/models/service.hpp"
#include "market/db/models/transactions.hpp"
#include "market/db/session.hpp"
#include "market/hw/fiscal/brands.hpp"
#include "tests/api/trade/till_fixture.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

class FiscalRegister : public TillTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, since the product and its stock are written to the database it
    // prepares. The stock has to cover the six sales of the largest test.
    TillTest::SetUp();
    bread = product("Ekmek", 1000, {{"kdv_rate", 1}});
    receive(*bread, 100000);
  }

  // A sale of one bread; its id.
  std::string sale() {
    const auto reply = sell({{"lines", {{{"product_id", bread->id()}, {"qty", 1}}}}});
    // EXPECT, because gtest allows ASSERT only in functions that return void.
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body["id"];
  }
  void use_brand(const json& brand) { set_branch_settings({{"okc", {{"brand", brand}}}}); }
  ApiReply fiscal(const std::string& doc_id) {
    return api->post("/api/local/fiscal/" + doc_id, json::object(), cashier);
  }
  // Reads past the API with a new session, so it also finds documents that the API hides, such as
  // those of another organisation.
  db::RowPtr doc(const std::string& id) {
    db::Session session = db::SessionLocal();
    return session.get(models::documents(), id);
  }
  std::int64_t audits(const std::string& action) {
    db::Session session = db::SessionLocal();
    return session.scalar("SELECT COUNT(*) FROM audit_log WHERE action = ?", {action}).as_int();
  }

  db::RowPtr bread;
};

TEST_P(FiscalRegister, SimulatorReceiptsOfSimultaneousRequestsAreNumberedApartAndStamped) {
  use_brand("simulator");
  std::vector<std::string> docs;
  for (int i = 0; i < 6; ++i) docs.push_back(sale());
  // Taken after the sales and before the first receipt, so any later difference in the stamps
  // comes from the fiscal request.
  const db::RowPtr before = doc(docs[0]);
  std::vector<std::future<ApiReply>> replies;
  for (const std::string& id : docs) {
    // `std::launch::async` is needed: with the default policy the calls could wait for `get()` and
    // run one after another. Each thread has a client of its own. If an assertion ends the test
    // early, the futures' destructors still wait for threads that use the fixture.
    replies.push_back(std::async(std::launch::async, [this, id] {
      return ApiClient(server->client()).post("/api/local/fiscal/" + id, json::object(), cashier);
    }));
  }
  std::set<std::string> numbers;
  for (std::size_t i = 0; i < docs.size(); ++i) {
    // `replies[i]` belongs to `docs[i]`, so a number stored on the wrong document is noticed.
    const ApiReply reply = replies[i].get();
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body["ok"], true);
    EXPECT_EQ(reply.body["message"], "Simülatör: mali fiş basıldı");
    const std::string number = reply.body["fiscal_no"];
    EXPECT_TRUE(std::regex_match(number, std::regex("SIM-[0-9]{5}"))) << number;
    numbers.insert(number);
    const db::RowPtr stored = doc(docs[i]);
    EXPECT_EQ(stored->text("fiscal_status"), "basildi");
    EXPECT_EQ(stored->text("fiscal_no"), number);
  }
  // The set drops duplicates, so two requests that got the same number would leave 5 entries for 6
  // documents.
  EXPECT_EQ(numbers.size(), docs.size());
  // Written through the session: stamped, so the sync client sends it.
  const db::RowPtr after = doc(docs[0]);
  EXPECT_GT(after->text("hlc"), before->text("hlc"));
  EXPECT_GT(after->integer("seq"), before->integer("seq"));
  EXPECT_EQ(audits("mali_fis"), 6);
}

TEST_P(FiscalRegister, TheExternalRegisterMarksTheDocumentPrintedWithoutANumber) {
  // With this brand the cashier types the sale into the register by hand, so the document counts
  // as printed but no number is known.
  use_brand("harici");
  const std::string id = sale();
  const auto reply = fiscal(id);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body,
            json({{"ok", true}, {"fiscal_no", ""}, {"message", "Satışı yazar kasaya elle girin"}}));
  EXPECT_EQ(doc(id)->text("fiscal_status"), "basildi");
  EXPECT_EQ(doc(id)->text("fiscal_no"), "");
}

TEST_P(FiscalRegister, WithoutARegisterNothingIsWritten) {
  const std::string id = sale();
  const std::string stamp = doc(id)->text("hlc");
  // A null setting, the explicit "yok" and an empty brand all mean that there is no register, and
  // the reply is a success marked as skipped.
  for (const json& okc : {json(nullptr), json({{"brand", "yok"}}), json({{"brand", ""}})}) {
    set_branch_settings({{"okc", okc}});
    const auto reply = fiscal(id);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body, json({{"ok", true}, {"skipped", true}})) << okc;
    // Not even a document that does not exist is looked for.
    EXPECT_EQ(fiscal("yok-boyle-belge").body, json({{"ok", true}, {"skipped", true}}));
  }
  EXPECT_EQ(doc(id)->text("fiscal_status"), "yok");
  // An unchanged stamp shows that the row was not written at all, not merely written with the same
  // status.
  EXPECT_EQ(doc(id)->text("hlc"), stamp);
  EXPECT_EQ(audits("mali_fis"), 0);
}

TEST_P(FiscalRegister, BrandsWithoutADriverAreRefusedByTheirNameAndTheDocumentStaysAsItWas) {
  const std::string id = sale();
  std::vector<std::pair<std::string, std::string>> brands;
  // Taken from the brand table, so a brand added there without a driver is covered too. The two
  // assertions pin the first and last names in Turkish refusals to known text.
  for (const hw::PosBrand& brand : hw::POS_BRANDS) {
    if (!brand.ready) brands.emplace_back(brand.key, brand.name);
  }
  ASSERT_EQ(brands.front().second, "Ingenico (GMP-3)");
  ASSERT_EQ(brands.back().second, "Paygo (Android)");
  // A key that is not in the table is refused under the key itself, as there is no name to show.
  brands.emplace_back("olivetti", "olivetti");
  for (const auto& [key, name] : brands) {
    use_brand(key);
    expect_refusal(fiscal(id), 400,
                   name + " sürücüsü henüz kurulu değil (üretici entegrasyon kiti gerekli)",
                   "hata");
  }
  EXPECT_EQ(doc(id)->text("fiscal_status"), "yok");
}

TEST_P(FiscalRegister, OnlyAnExistingDocumentOfTheOrganisationGetsAReceipt) {
  use_brand("simulator");
  const db::RowPtr foreign = add(models::documents(), {{"doc_type", "satis"},
                                                       {"no", "STF0811202600009"},
                                                       {"date", "2026-11-08T09:00:00"},
                                                       {"org_id", "baska-firma"}});
  const db::RowPtr removed = add(models::documents(), {{"doc_type", "satis"},
                                                       {"no", "STF0811202600010"},
                                                       {"date", "2026-11-08T09:00:00"},
                                                       {"deleted", true}});
  // A document of another organisation, a deleted one and an unknown id get the same answer, so
  // the reply does not reveal that the first two exist.
  for (const std::string& id : {foreign->id(), removed->id(), std::string("yok-boyle-belge")}) {
    expect_refusal(fiscal(id), 404, "Belge bulunamadı", "bulunamadi");
  }
  EXPECT_EQ(doc(foreign->id())->text("fiscal_status"), "yok");
  // Uses a real sale, so only the missing token can be the reason for the refusal.
  EXPECT_EQ(api->post("/api/local/fiscal/" + sale(), json::object()).status, 401);
}

MARKET_BOTH_DATABASES(FiscalRegister);

}  // namespace
}  // namespace market::test
