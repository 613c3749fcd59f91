#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace market::app {

// The texts of every bare `<script>` block of an HTML page: from the exact start tag
// `<script>` to the nearest following `</script>`, across lines. A start tag without its end
// tag contributes nothing.
std::vector<std::string> inline_scripts(std::string_view html);

// The Content-Security-Policy for the pages directly inside `web_dir` (sub-folders are not
// read): 'self' plus the SHA-256 source expression of each distinct inline script, sorted.
// Throws std::runtime_error when the folder cannot be read.
std::string content_security_policy(const std::filesystem::path& web_dir);

}  // namespace market::app
