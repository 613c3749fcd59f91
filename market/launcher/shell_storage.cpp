/*
 * Derives the window's storage path from the environment map alone.
 */
#include "market/launcher/shell_storage.hpp"

#include "market/core/version.hpp"

namespace market::launcher {
namespace {

std::filesystem::path base_folder(const Environment& env) {
  // The order decides: APPDATA wins when both are set, and an empty value counts as unset.
  for (const char* name : {"APPDATA", "HOME"}) {
    const auto it = env.find(name);
    if (it != env.end() && !it->second.empty()) return it->second;
  }
  return ".";
}

}  // namespace

std::filesystem::path shell_storage_dir(const Environment& env) {
  return base_folder(env) / std::string(core::PRODUCT_NAME) / "pencere";
}

}  // namespace market::launcher
