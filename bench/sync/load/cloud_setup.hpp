#pragma once

#include <string>
#include <vector>

namespace market::bench {

// A shop computer paired with the cloud, as the pairing reply describes it.
struct PairedDevice {
  std::string token;
  std::string hlc_node;
  std::string org_id;
  std::string branch_id;
};

// The operator account the cloud server under load is started with.
struct Operator {
  std::string email;
  std::string password;
};

// Creates `orgs` organisations through the operator's routes on the cloud at 127.0.0.1:`port`
// and pairs `devices_per_org` shop computers in each one's first branch, through pairing codes
// as an owner issues them. Runs on a few threads at once; throws std::runtime_error with the
// failing route and reply.
std::vector<PairedDevice> pair_devices(int port, const Operator& admin, int orgs,
                                       int devices_per_org);

}  // namespace market::bench
