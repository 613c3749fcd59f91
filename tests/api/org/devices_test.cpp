/*
 * Checks how a shop computer is paired with a branch in the cloud: an owner's request issues a
 * short-lived code, the computer trades it once for a token, and revoking ends the device. Cases
 * issue codes with issue_code, send them through pair_with and read the stored device row where
 * the reply cannot show the effect. Failed attempts are counted per address for the whole process,
 * so cases choose their addresses with care. The wall clock is process-wide too, and cases that
 * move it put it back. The last test runs a shop computer's own server, which issues no codes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <thread>
#include <vector>

#include "market/core/security/credentials.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/service.hpp"
#include "market/db/session.hpp"
#include "tests/api/sync/cloud_fixture.hpp"
#include "tests/support/rows.hpp"
#include "tests/support/tokens.hpp"

namespace market::test {
namespace {

using nlohmann::json;
namespace models = db::models;

// Sends pairing requests without a token, as a computer that is not yet paired would. The address
// goes in a header, so one test can appear as several computers.
class DevicePairing : public CloudTest {
 protected:
  ApiReply pair_with(const json& code, const std::string& address) const {
    // This version has 21 characters; the pairing test finds it stored with 20, without the final
    // 7.
    return api->post("/api/devices/pair",
                     {{"code", code}, {"app_version", "1.4.0-beta.2+build.77"}}, "",
                     {{"cf-connecting-ip", address}});
  }
  // Wrong, expired, revoked and used codes share this one reply, so the caller does not learn
  // which of them applied.
  static void expect_bad_code(const ApiReply& reply) {
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body, json({{"detail", "Kod geçersiz veya süresi dolmuş"}, {"code", "hata"}}));
  }
};

TEST_P(DevicePairing, ACodeIsAcceptedInAnyWrittenFormAndPairsOneComputerOnce) {
  const json issued = issue_code(branch_a);
  EXPECT_EQ(issued["minutes"], 30);
  // The fixture's clock stands at 07:00 UTC, so 30 minutes later is 07:30.
  EXPECT_EQ(issued["expires"], "2026-11-08T07:30:00.000000+00:00");
  const std::string shown = issued["code"];
  // Two groups of four characters with a hyphen at index 4, the position the forms below replace
  // or erase.
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[4], '-');
  const std::function<std::string(std::string)> forms[] = {
      [](std::string code) {
        // tolower is only defined for values an unsigned char can hold, hence the cast before the
        // call.
        for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return code;
      },
      [](std::string code) { return code.replace(4, 1, " "); },
      [](std::string code) { return code.erase(4, 1); },
  };
  for (const auto& form : forms) {
    // Pairing uses a code up, so every form needs a new one. The first code is still accepted
    // after these three, so issuing a code for a branch does not cancel earlier ones.
    const json code = issue_code(branch_a);
    const std::string written = form(code["code"]);
    const ApiReply paired = pair_with(written, "10.2.0.1");
    ASSERT_EQ(paired.status, 200) << written << " " << paired.body;
    EXPECT_EQ(paired.body["device_id"], code["device_id"]);
  }
  // The address includes the test parameter, so the refusal at the end of this case is counted
  // separately for each database.
  const std::string used_address = "10.2." + std::to_string(static_cast<int>(GetParam())) + ".2";
  const ApiReply paired = pair_with(shown, used_address);
  ASSERT_EQ(paired.status, 200) << paired.body;
  EXPECT_EQ(paired.body["org_id"], org);
  EXPECT_EQ(paired.body["branch_id"], branch_a);
  EXPECT_EQ(paired.body["org_name"], "Tarım Market");
  EXPECT_EQ(paired.body["branch_name"], "Tarım Market");
  const std::string token = paired.body["token"];
  EXPECT_EQ(token.size(), 48u);
  const std::string node = paired.body["hlc_node"];
  EXPECT_EQ(node.size(), 8u);
  EXPECT_EQ(node[0], 'h');
  const db::RowPtr row = stored(models::devices(), issued["device_id"]);
  // The row holds only the hash of the token, so the reply to the pairing is the one place where
  // the token itself can be read.
  EXPECT_EQ(row->text("token_hash"), core::sha256(token));
  // The code's hash is cleared on pairing, and the last line of this test shows the code refused
  // from then on.
  EXPECT_TRUE(row->is_null("pair_code_hash"));
  EXPECT_EQ(row->text("app_version"), "1.4.0-beta.2+build.7");
  EXPECT_EQ(row->text("last_seen"), "2026-11-08T07:00:00.000Z");
  EXPECT_EQ(pull(token, 0).status, 200);
  expect_bad_code(pair_with(shown, used_address));
}

TEST_P(DevicePairing, ExpiredRevokedAndUnknownCodesAreRefusedAndTenFailuresCloseTheAddress) {
  // Failures are counted for the life of the process: addresses of this case only.
  const std::string closed_address = "10.3." + std::to_string(static_cast<int>(GetParam())) + ".1";
  const std::string open_address = "10.3." + std::to_string(static_cast<int>(GetParam())) + ".2";
  const json expiring = issue_code(branch_a);
  const json revoked = issue_code(branch_a);
  ASSERT_EQ(api->post("/api/org/devices/" + revoked["device_id"].get<std::string>() + "/revoke",
                      json::object(), owner_token)
                .status,
            200);
  const json good = issue_code(branch_a);
  // One minute past the 30 a code lasts. The clock goes back afterwards, because the good code was
  // issued at the same time and would have expired as well.
  core::set_wall_clock([] { return NOW_MS + 31 * 60'000; });
  expect_bad_code(pair_with(expiring["code"], closed_address));
  core::set_wall_clock([] { return NOW_MS; });
  expect_bad_code(pair_with(revoked["code"], closed_address));
  // One expired, one revoked and these eight unknown codes make ten failures.
  for (int i = 0; i < 8; ++i) expect_bad_code(pair_with("AAAA-AAAA", closed_address));
  // The eleventh request is refused although its code is valid. The code is not used up by that,
  // since the other address pairs with it below.
  const ApiReply closed = pair_with(good["code"], closed_address);
  EXPECT_EQ(closed.status, 429);
  EXPECT_EQ(closed.body, json({{"detail", "Çok fazla hatalı deneme"}}));
  EXPECT_EQ(pair_with(good["code"], open_address).status, 200) << "another address pairs";
}

TEST_P(DevicePairing, OfRequestsRacingWithOneCodeExactlyOneReceivesAToken) {
  for (int round = 0; round < 3; ++round) {
    const json code = issue_code(branch_a);
    std::atomic<int> tokens = 0;
    std::atomic<int> refused = 0;
    std::vector<std::thread> racers;
    for (int i = 0; i < 8; ++i) {
      // The counters and the code are captured by reference, which holds because all threads are
      // joined within the round. The index is copied, as the loop changes it while threads are
      // running.
      racers.emplace_back([&, i] {
        ApiClient client(server->client());
        // Every racer has an address of its own, so no address comes near ten failures and the
        // refusals counted are not caused by the address limit.
        const ApiReply reply = client.post(
            "/api/devices/pair", {{"code", code["code"]}}, "",
            {{"cf-connecting-ip", "10.4." + std::to_string(round) + "." + std::to_string(i)}});
        (reply.status == 200 ? tokens : refused)++;
      });
    }
    for (std::thread& racer : racers) racer.join();
    EXPECT_EQ(tokens, 1) << "round " << round;
    EXPECT_EQ(refused, 7) << "round " << round;
  }
}

TEST_P(DevicePairing, TheBranchListShowsWaitingAndPairedDevicesUntilTheyAreRevoked) {
  const json waiting = issue_code(branch_b);
  const ApiReply list = api->get("/api/org/branches", owner_token);
  ASSERT_EQ(list.status, 200) << list.body;
  ASSERT_EQ(list.body.size(), 2u);
  EXPECT_EQ(list.body[0]["id"], branch_a);
  EXPECT_EQ(list.body[1]["id"], branch_b);
  EXPECT_EQ(list.body[1]["name"], "B");
  const json devices_b = list.body[1]["devices"];
  // The fixture's paired computer comes first, then the code just issued, which is listed as a
  // device before any computer has used it.
  ASSERT_EQ(devices_b.size(), 2u);
  EXPECT_EQ(devices_b[0]["paired"], true);
  EXPECT_EQ(devices_b[0]["app_version"], "1.4.0");
  EXPECT_EQ(devices_b[1], json({{"id", waiting["device_id"]},
                                {"name", "Dükkan bilgisayarı"},
                                {"last_seen", nullptr},
                                {"app_version", ""},
                                {"paired", false},
                                {"pair_expires", waiting["expires"]}}));
  const std::string path =
      "/api/org/devices/" + waiting["device_id"].get<std::string>() + "/revoke";
  EXPECT_EQ(api->post(path, json::object(), owner_token).body, json({{"ok", true}}));
  // A revoked device disappears from the list, which leaves the paired one.
  EXPECT_EQ(api->get("/api/org/branches", owner_token).body[1]["devices"].size(), 1u);

  // Another business's owner finds neither the device nor the branch.
  db::Session session = db::SessionLocal();
  // The id is read from the database because the owner's token gives no access to another
  // business's devices.
  const std::string other_id =
      session.query(models::devices()).where("org_id", other_org).first()->id();
  EXPECT_EQ(
      api->post("/api/org/devices/" + other_id + "/revoke", json::object(), owner_token).status,
      404);
  // The refusal alone would not show whether the row was changed before the 404, so it is read
  // back.
  EXPECT_FALSE(stored(models::devices(), other_id)->boolean("revoked"));
  const ApiReply foreign =
      api->post("/api/org/devices", {{"branch_id", other_branch}}, owner_token);
  EXPECT_EQ(foreign.status, 404);
  EXPECT_EQ(foreign.body, json({{"detail", "Şube bulunamadı"}, {"code", "bulunamadi"}}));
}

TEST_P(DevicePairing, ANewBranchIsSeededInOneGoAndOnlyAnOwnerAddsOneOrIssuesCodes) {
  const ApiReply added =
      api->post("/api/org/branches", {{"name", "Çarşı"}, {"city", "Konya"}}, owner_token);
  ASSERT_EQ(added.status, 200) << added.body;
  const std::string id = added.body["id"];
  const db::RowPtr branch = stored(models::branches(), id);
  // A branch row carries its own id as branch_id.
  EXPECT_EQ(branch->text("branch_id"), id);
  EXPECT_EQ(branch->text("city"), "Konya");
  EXPECT_FALSE(branch->json("settings").empty());
  db::Session session = db::SessionLocal();
  // Counted by branch, so the rows of the two existing branches do not matter: a new branch brings
  // one warehouse and three cash accounts.
  EXPECT_EQ(session.query(models::warehouses()).where("branch_id", id).count(), 1);
  EXPECT_EQ(session.query(models::cash_accounts()).where("branch_id", id).count(), 3);
  // The manager is inserted straight into the table and given a token, so no sign-in is involved.
  const std::string manager = token_of(*stored(
      models::users(),
      insert_row(models::users(), {{"org_id", org}, {"name", "Müdür"}, {"role", "manager"}})));
  const ApiReply by_manager = api->post("/api/org/branches", {{"name", "Benim"}}, manager);
  EXPECT_EQ(by_manager.body,
            json({{"detail", "Yalnızca işletme sahibi şube ekleyebilir"}, {"code", "hata"}}));
  const ApiReply code_by_manager = api->post("/api/org/devices", json::object(), manager);
  EXPECT_EQ(code_by_manager.status, 403) << code_by_manager.body;
  EXPECT_EQ(code_by_manager.body["code"], "yetki");
  // A branch sent without a name is accepted and gets a default one.
  EXPECT_EQ(stored(models::branches(),
                   api->post("/api/org/branches", json::object(), owner_token).body["id"])
                ->text("name"),
            "Yeni şube");
}

TEST_P(DevicePairing, AUserLimitedToOneBranchGetsNoComputerOfAnother) {
  // The extra permission matters: a refusal below then comes from the branch limit and not from a
  // missing right. The last request, which names no branch, succeeds and confirms it.
  const std::string keeper = token_of(
      *stored(models::users(), insert_row(models::users(), {{"org_id", org},
                                                            {"name", "Deniz"},
                                                            {"role", "cashier"},
                                                            {"branch_id", branch_a},
                                                            {"extra_perms", {"device.manage"}}})));
  // Compared as a whole, since the code \"yetki\" is also used for a missing permission and only
  // the detail tells the two apart.
  const json limited = {{"detail", "Bu şubeye erişiminiz yok"}, {"code", "yetki"}};
  EXPECT_EQ(api->post("/api/org/devices", {{"branch_id", branch_b}}, keeper).body, limited);
  db::Session session = db::SessionLocal();
  const std::string in_b =
      session.query(models::devices()).where("branch_id", branch_b).first()->id();
  EXPECT_EQ(api->post("/api/org/devices/" + in_b + "/revoke", json::object(), keeper).body,
            limited);
  EXPECT_FALSE(stored(models::devices(), in_b)->boolean("revoked"));
  EXPECT_EQ(api->post("/api/org/devices", json::object(), keeper).status, 200);
}

MARKET_BOTH_DATABASES(DevicePairing);

// On the shop computer codes come from the cloud's panel only.
TEST(LocalPairing, ThePanelOfTheShopComputerIssuesNoCodes) {
  // The cloud cases' wall clock, so that the process-wide clock stays within their day.
  core::set_wall_clock([] { return 1794121200000; });
  // Declared before the server, so it is destroyed after it and the database outlives its user.
  ScratchDatabase database(Backend::sqlite);
  TestServer server(Environment{{"DATABASE_URL", database.url()}});
  ApiClient api(server.client());
  // A fresh shop database has no users, so the setup call comes first and supplies the owner whose
  // token is used below.
  const ApiReply setup =
      api.post("/api/local/setup", {{"name", "Dükkan"}, {"owner_name", "Ayşe"}, {"pin", "1234"}});
  ASSERT_EQ(setup.status, 200) << setup.body;
  db::Session session = db::SessionLocal();
  const db::RowPtr owner = session.get(models::users(), setup.body["owner_id"].get<std::string>());
  const std::string token = token_of(*owner);
  const ApiReply refused = api.post("/api/org/devices", json::object(), token);
  // Even the owner is refused, with 400 and not 403: the request is wrong on this kind of server,
  // whoever sends it.
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body,
            json({{"detail", "Eşleştirme kodu bulut panelinden alınır"}, {"code", "hata"}}));
  // The clock belongs to the process, so the fixed time is taken off before other tests run.
  core::set_wall_clock(nullptr);
}

}  // namespace
}  // namespace market::test
