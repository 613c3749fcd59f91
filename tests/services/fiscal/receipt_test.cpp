#include "market/services/fiscal/receipt.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "market/db/models/transactions.hpp"
#include "tests/services/shop_service_fixture.hpp"

namespace market::services {
namespace {

using nlohmann::json;
namespace models = db::models;

// A register that answers as told and remembers what it was given.
class FakeRegister : public hw::FiscalDriver {
 public:
  explicit FakeRegister(hw::FiscalResult answer) : answer_(std::move(answer)) {}
  hw::FiscalResult sale(const json& document) override {
    // Keeps a copy of the payload so that the test can inspect it after the call has returned.
    given = document;
    return answer_;
  }
  json given;

 private:
  hw::FiscalResult answer_;
};

// A maker's kit that fails with an exception instead of an answer.
class ThrowingRegister : public hw::FiscalDriver {
 public:
  hw::FiscalResult sale(const json&) override { throw std::runtime_error("kağıt bitti"); }
};

class FiscalReceipt : public test::ShopServiceTest {
 protected:
  void SetUp() override {
    ShopServiceTest::SetUp();
    doc = add(models::documents(), {{"doc_type", "satis"},
                                    {"no", "STF0811202600001"},
                                    {"date", "2026-11-08T10:00:00"},
                                    {"total", 1000}});
    add(models::doc_lines(), {{"doc_id", doc->id()}, {"name", "Ekmek"}, {"total", 1000}});
  }
  // The stored document as a fresh session reads it.
  json stored() {
    // Another session sees only committed data. The tests do not commit after fiscal_receipt, so
    // reading the new status here also shows that the call commits by itself.
    db::Session fresh(local());
    return to_dict(*fresh.get(models::documents(), doc->id()));
  }
  // What a receipt may change on the document: its two columns and the sync stamps.
  static json without_receipt(json row) {
    for (const char* key : {"fiscal_status", "fiscal_no", "hlc", "seq", "updated_at"}) {
      row.erase(key);
    }
    return row;
  }

  db::RowPtr doc;
};

TEST_P(FiscalReceipt, TheRegistersAnswerDecidesTheDocumentsReceiptColumns) {
  const json before = stored();
  FakeRegister printed({true, "Z-0042", "Fiş basıldı"});
  EXPECT_EQ(fiscal_receipt(*ctx, doc->id(), &printed),
            json({{"ok", true}, {"fiscal_no", "Z-0042"}, {"message", "Fiş basıldı"}}));
  EXPECT_EQ(printed.given["no"], "STF0811202600001");
  EXPECT_EQ(printed.given["lines"].size(), 1u);
  EXPECT_TRUE(printed.given.contains("payments"));
  EXPECT_EQ(stored()["fiscal_status"], "basildi");
  EXPECT_EQ(stored()["fiscal_no"], "Z-0042");

  // The last call decides.
  FakeRegister refused({false, "", "Kasa kağıdı bitti"});
  // The refusal replaces the earlier success completely: the status goes from "basildi" to "hata"
  // and the number Z-0042 is emptied.
  EXPECT_EQ(fiscal_receipt(*ctx, doc->id(), &refused),
            json({{"ok", false}, {"fiscal_no", ""}, {"message", "Kasa kağıdı bitti"}}));
  const json after = stored();
  EXPECT_EQ(after["fiscal_status"], "hata");
  EXPECT_EQ(after["fiscal_no"], "");
  EXPECT_EQ(without_receipt(after), without_receipt(before));
}

// The exception text is kept behind a fixed Turkish prefix, so the cashier still learns the cause,
// here "kağıt bitti".
TEST_P(FiscalReceipt, ARegisterThatThrowsIsAFailedReceiptToldInTurkish) {
  const json before = stored();
  ThrowingRegister broken;
  EXPECT_EQ(
      fiscal_receipt(*ctx, doc->id(), &broken),
      json({{"ok", false}, {"fiscal_no", ""}, {"message", "Yazar kasa hatası: kağıt bitti"}}));
  const json after = stored();
  EXPECT_EQ(after["fiscal_status"], "hata");
  EXPECT_EQ(without_receipt(after), without_receipt(before));
  // No transaction may stay open on the caller's session after the failure.
  EXPECT_FALSE(session->in_transaction());
}

TEST_P(FiscalReceipt, NoRegisterWritesNothing) {
  const json before = stored();
  EXPECT_EQ(fiscal_receipt(*ctx, doc->id(), nullptr), json({{"ok", true}, {"skipped", true}}));
  // Compares the whole row, sync stamps included. Even an update that left the receipt columns as
  // they were would show up here.
  EXPECT_EQ(stored(), before);
}

MARKET_BOTH_DATABASES(FiscalReceipt);

}  // namespace
}  // namespace market::services
