#include "market/launcher/shell_storage.hpp"

#include "market/core/version.hpp"

namespace market::launcher {
namespace {

std::string non_empty(const Environment& env, const std::string& name) {
  const auto it = env.find(name);
  return it == env.end() ? std::string() : it->second;
}

}  // namespace

std::filesystem::path shell_storage_dir(const Environment& env) {
  std::string base = non_empty(env, "APPDATA");
  if (base.empty()) base = non_empty(env, "HOME");
  if (base.empty()) base = ".";
  return std::filesystem::path(base) / std::string(core::PRODUCT_NAME) / "pencere";
}

}  // namespace market::launcher
