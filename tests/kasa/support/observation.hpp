#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace market::test {

// Asks `condition` every 20 ms until it holds (true) or 30 s have passed (false). For waiting on
// other processes and threads; never a measure of speed.
bool eventually(const std::function<bool()>& condition);

// The file's text, or "" while it does not exist.
std::string text_if_present(const std::filesystem::path& file);

// The waiting crash reports of `data_dir`, oldest first.
std::vector<nlohmann::json> waiting_reports(const std::filesystem::path& data_dir);

}  // namespace market::test
