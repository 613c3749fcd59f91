#include "market/core/security/verified_tokens.hpp"

namespace market::core {

std::optional<nlohmann::json> VerifiedTokens::find(std::string_view token,
                                                   std::string_view key) const {
  std::lock_guard guard(lock_);
  const auto it = entries_.find(std::string(token));
  if (it == entries_.end() || it->second.key != key) return std::nullopt;
  return it->second.claims;
}

void VerifiedTokens::remember(std::string_view token, std::string_view key,
                              const nlohmann::json& claims) {
  std::lock_guard guard(lock_);
  // Starting over when full keeps the bound without bookkeeping; the next request of each
  // user checks its token once more.
  if (entries_.size() >= capacity_) entries_.clear();
  entries_.insert_or_assign(std::string(token), Entry{std::string(key), claims});
}

}  // namespace market::core
