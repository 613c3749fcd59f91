#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/reliability/sync/shop_computer.hpp"
#include "tests/reliability/sync/sync_world.hpp"
#include "tests/support/api_client.hpp"

namespace market::test {

// A random script of shop work drawn from a seed and run step by step through the computers'
// own APIs, as their cashiers and owner would, with some sales through the cloud's panel,
// interleaved with sync cycles and fault changes on the computers' proxies. A business refusal
// (no stock, a document already cancelled, a row not pulled yet) is recorded and is fine; a
// server error, or a shop that does not answer, is a test failure. Runs on the test's thread.
class SyncWork {
 public:
  SyncWork(SyncWorld& world, const std::vector<ShopComputer*>& shops, const ApiClient& cloud,
           std::uint64_t seed);

  void run(int steps);
  // One line a step: its number, where it ran, what it did and how that ended.
  const std::vector<std::string>& log() const { return log_; }
  int steps_run() const { return step_; }

 private:
  std::string cash_sale(ShopComputer& shop);
  std::string credit_sale(ShopComputer& shop);
  std::string give_back(ShopComputer& shop);
  std::string cancel(ShopComputer& shop);
  std::string edit_price(ShopComputer& shop);
  std::string panel_price();
  std::string panel_cancel();
  // A new label price of one of the edited products, saved by `save`.
  std::string new_price(const std::function<ApiReply(const nlohmann::json&)>& save);
  std::string collect(ShopComputer& shop);
  std::string receive_cheque(ShopComputer& shop);
  std::string act_on_cheque(ShopComputer& shop);
  std::string count_stock(ShopComputer& shop);
  std::string delete_record(ShopComputer& shop);
  std::string spend(ShopComputer& shop);
  std::string close_day(ShopComputer& shop);
  std::string add_category(ShopComputer& shop);
  std::string save_user(ShopComputer& shop);
  std::string edit_branch(ShopComputer& shop);
  std::string restart(ShopComputer& shop);
  std::string sync_now(ShopComputer& shop);
  std::string change_faults(ShopComputer& shop);
  // Gives `proxy` a plan of random fault chances; what it chose.
  std::string random_plan(FaultProxy& proxy);
  std::string panel_sale();

  // The reply's outcome for the log; a server error fails the test.
  std::string outcome(const ApiReply& reply);
  // Records a sale or return `reply` acknowledged by `computer` of `branch`.
  void acknowledge(const std::string& computer, const std::string& branch, const ApiReply& reply);
  nlohmann::json basket();
  // A document of `branch` some computer acknowledged, or null when there is none.
  const AckedDocument* acknowledged_of(const std::string& branch, const std::string& doc_type);
  std::size_t pick(std::size_t count);
  std::string key();

  SyncWorld& world_;
  std::vector<ShopComputer*> shops_;
  const ApiClient& cloud_;
  std::uint64_t seed_;
  std::mt19937_64 random_;
  int step_ = 0;
  std::vector<std::string> log_;
};

}  // namespace market::test
