/*
 * Checks how the content security policy of a web folder is put together: inline scripts are cut
 * out of its pages, hashed, and listed in the script directive. The expected policies are complete
 * strings, so order and blanks count too.
 */
#include "market/app/csp.hpp"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.hpp"

namespace market::app {
namespace {

using test::TempDir;
using test::write_text;

// The base64 SHA-256 of the text between the tags, here alert(1). The single quotes belong to the
// policy syntax.
const std::string ALERT_HASH = "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='";
// The line breaks at both ends are part of the hashed text; trimming them would change the hash
// and the browser would block the script.
const std::string MULTILINE_SCRIPT = "\n  let a = 1;\n  console.log(a);\n";
const std::string MULTILINE_HASH = "'sha256-U7pUka2/k+UBb9o+Xgtvsk0kLg0i2dxdlYy9NHHJP74='";
const std::string POLICY_TAIL =
    "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: https:; font-src 'self' "
    "data:; connect-src 'self'; frame-src 'self' blob:; object-src 'none'; base-uri 'self'; "
    "form-action 'self'; frame-ancestors 'none'";

TEST(InlineScripts, OnlyBareScriptTagsUpToTheNearestEndTag) {
  // A script tag with an attribute is passed over, and one that is never closed yields nothing.
  const auto scripts = inline_scripts(
      "<script>a()</script><script type=\"module\">b()</script><script>c()</script>"
      "<script>never closed");
  EXPECT_EQ(scripts, (std::vector<std::string>{"a()", "c()"}));
}

TEST(ContentSecurityPolicy, HashesEachDistinctScriptOfTopLevelPagesOnce) {
  TempDir web;
  write_text(web.path() / "index.html", "<p><script>alert(1)</script></p>");
  // Repeats the script of index.html, whose hash must still appear once.
  write_text(web.path() / "musteri.html",
             "<script>alert(1)</script>\n<script>" + MULTILINE_SCRIPT + "</script>");
  write_text(web.path() / "sub" / "other.html", "<script>ignored()</script>");
  write_text(web.path() / "notes.txt", "<script>ignored()</script>");

  // Sorted by plain text order: 'sha256-U... < 'sha256-b...
  EXPECT_EQ(
      content_security_policy(web.path()),
      "default-src 'self'; script-src 'self' " + MULTILINE_HASH + " " + ALERT_HASH + POLICY_TAIL);
}

TEST(ContentSecurityPolicy, WithoutInlineScriptsTheScriptDirectiveEndsWithABlank) {
  TempDir web;
  write_text(web.path() / "index.html", "<script src=\"/static/js/app.js\"></script>");
  EXPECT_EQ(content_security_policy(web.path()),
            "default-src 'self'; script-src 'self' " + POLICY_TAIL);
}

}  // namespace
}  // namespace market::app
