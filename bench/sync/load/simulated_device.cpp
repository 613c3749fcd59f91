/*
 * Plays one paired shop computer over HTTP. catch_up has to run first: it fills in the warehouse
 * and cash drawer that the sales name and moves the cursor past the existing rows. Each cycle then
 * pushes a new sale and pulls on from that cursor, with every request going through timed, which
 * records it under a lock until take collects the samples.
 */
#include "bench/sync/load/simulated_device.hpp"

#include <httplib.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "market/core/security/uid.hpp"

namespace market::bench {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int PRODUCTS_A_SALE = 3;

httplib::Headers device_headers(const std::string& token) {
  return {{"Authorization", "Device " + token}, {"x-market-version", "1.0.1"}};
}

// The connection of one cycle, with the sync client's 30 s time-out.
std::unique_ptr<httplib::Client> connection(int port) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
  client->set_keep_alive(true);
  client->set_connection_timeout(30);
  client->set_read_timeout(30);
  client->set_write_timeout(30);
  return client;
}

std::string failure_of(const char* what, const httplib::Result& reply) {
  return std::string(what) + " " +
         (reply ? std::to_string(reply->status) : httplib::to_string(reply.error()));
}

}  // namespace

// clock_ is built from paired_, not from the moved-from parameter, which relies on paired_ being
// declared before it.
SimulatedDevice::SimulatedDevice(int port, PairedDevice paired)
    : port_(port), paired_(std::move(paired)), clock_(paired_.hlc_node) {
  till_.org_id = paired_.org_id;
  till_.branch_id = paired_.branch_id;
  // The product ids are made up here, and no product rows are pushed for them.
  for (int i = 0; i < PRODUCTS_A_SALE; ++i) till_.product_ids.push_back(core::uid());
}

void SimulatedDevice::catch_up() {
  auto client = connection(port_);
  for (bool more = true; more;) {
    auto reply = client->Get("/api/sync/pull?cursor=" + std::to_string(cursor_),
                             device_headers(paired_.token));
    if (!reply || reply->status != 200) throw std::runtime_error(failure_of("pull", reply));
    const json page = json::parse(reply->body);
    for (const json& change : page["changes"]) {
      const json& row = change["row"];
      // The first match wins, since a later one finds the id already set.
      if (change["table"] == "warehouses" && till_.warehouse_id.empty()) {
        till_.warehouse_id = row["id"];
      } else if (change["table"] == "cash_accounts" && row["kind"] == "kasa" &&
                 till_.cash_account_id.empty()) {
        till_.cash_account_id = row["id"];
      }
    }
    cursor_ = page["cursor"];
    more = page["has_more"];
  }
  if (till_.warehouse_id.empty() || till_.cash_account_id.empty()) {
    throw std::runtime_error("şubenin deposu ya da kasası gelmedi");
  }
}

void SimulatedDevice::cycle() {
  // Built before the timing starts, so making the rows does not count as latency. The client
  // connects on its first request, so the push's time includes opening the connection.
  const std::string body = json{{"changes", sale_changes(till_, clock_)}}.dump();
  auto client = connection(port_);
  const httplib::Headers headers = device_headers(paired_.token);
  const auto pushed = timed("push", &Samples::pushes, [&] {
    return client->Post("/api/sync/push", headers, body, "application/json");
  });
  // The body is not kept: after a failed push the next cycle sends a new sale.
  if (!pushed) return;
  // Takes in the server's clock value, so that the next sale's ticks come after it.
  clock_.receive(json::parse(pushed->body)["server_hlc"].get<std::string>());
  for (bool more = true; more;) {
    const auto page = timed("pull", &Samples::pulls, [&] {
      return client->Get("/api/sync/pull?cursor=" + std::to_string(cursor_), headers);
    });
    if (!page) return;
    const json reply = json::parse(page->body);
    cursor_ = reply["cursor"];
    more = reply["has_more"];
  }
}

std::optional<httplib::Response> SimulatedDevice::timed(
    const char* what, std::vector<Sample> Samples::*kind,
    const std::function<httplib::Result()>& call) {
  Sample sample{Clock::now()};
  httplib::Result reply = call();
  sample.micros = std::chrono::duration<double, std::micro>(Clock::now() - sample.at).count();
  sample.ok = reply && reply->status == 200;
  // Locked only after the reply has come, so take never waits for a slow request.
  const std::lock_guard guard(lock_);
  (samples_.*kind).push_back(sample);
  if (!sample.ok) {
    ++samples_.failures[failure_of(what, reply)];
    return std::nullopt;
  }
  return *reply;
}

Samples SimulatedDevice::take() {
  const std::lock_guard guard(lock_);
  // Hands over the samples and leaves an empty set in one locked step, so none is lost or counted
  // twice.
  return std::exchange(samples_, {});
}

}  // namespace market::bench
