#pragma once

#include <string>

#include "tests/reliability/sync/row_copies.hpp"
#include "tests/reliability/sync/shop_computer.hpp"
#include "tests/reliability/sync/sync_world.hpp"
#include "tests/support/api_client.hpp"

namespace market::test {

// Expects every document some computer or the panel acknowledged to be on the cloud with the
// number it was acknowledged with, the cloud's sales, returns and purchases of the business to
// be exactly the acknowledged ones (none twice under another id), no computer to have given one
// number twice, and the panel's numbers to carry the W prefix, so that they collide with no
// computer's.
void expect_documents_acknowledged(const SyncWorld& world, const RowCopies& cloud);

// Expects the stock of every product and the balance of every party, as `shop` computes them
// through its API, to equal what the cloud's panel shows for the shop's branch.
void expect_same_sums(const ShopComputer& shop, const ApiClient& cloud, const SyncWorld& world);

}  // namespace market::test
