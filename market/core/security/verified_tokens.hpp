#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace market::core {

// Claims of tokens whose signature was already checked, keyed by the token and the key that
// checked it. A shop's few users send the same token with every request, and checking its
// signature and reading its parts again each time costs more than the lookup. Only tokens
// that passed the check are kept, so a caller cannot fill it with forged ones; expiry is
// still decided by the caller at every use. Safe to use from any thread at once.
class VerifiedTokens {
 public:
  explicit VerifiedTokens(std::size_t capacity) : capacity_(capacity) {}

  std::optional<nlohmann::json> find(std::string_view token, std::string_view key) const;
  void remember(std::string_view token, std::string_view key, const nlohmann::json& claims);

 private:
  struct Entry {
    std::string key;
    nlohmann::json claims;
  };
  std::size_t capacity_;
  mutable std::mutex lock_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace market::core
