#pragma once

#include <filesystem>

#include "market/config.hpp"

namespace market::launcher {

// The folder where the window keeps the page's cookies and local storage: "pencere" inside the
// folder "Tavilor Vododa" of APPDATA, or of the home folder when APPDATA is unset or empty (as
// for the default data directory), or of the current folder when neither is set. It does not
// move with MARKET_DATA_DIR. Pure: creates nothing.
std::filesystem::path shell_storage_dir(const Environment& env);

}  // namespace market::launcher
