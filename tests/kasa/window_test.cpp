// The desktop window under a private X server: the shell runs its loop on the test's main
// thread while a driver thread acts as the server's request threads do, through the hooks and
// the UI thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

#include "kasa/shell.hpp"
#include "market/core/atomic_file.hpp"
#include "market/core/customer_window.hpp"
#include "tests/kasa/support/display.hpp"
#include "tests/kasa/support/observation.hpp"
#include "tests/kasa/support/processes.hpp"
#include "tests/support/test_server.hpp"

namespace kasa {
namespace {

using market::test::TempDir;
using market::test::TestServer;
using namespace std::chrono_literals;

// Bounds the wait for a script's answer in evaluate(), so a page that hangs fails the test instead
// of blocking it.
constexpr auto PATIENCE = 30s;

// Asks `condition` on the GTK thread until it holds.
bool eventually(UiThread& ui, const std::function<bool()>& condition) {
  // For the driver thread: the pauses between attempts happen on the calling thread, which leaves
  // the GTK loop free to make progress. Only the condition itself runs on the GTK thread.
  return market::test::eventually([&] { return ui.call(condition); });
}

// Runs `script` on a driver thread while this thread runs the shell's loop. The main window is
// closed when the script ends, however it ends, so the loop always returns.
void drive(Shell& shell, const std::function<void()>& script) {
  // An ASSERT that fails in `script` returns from the script alone, so the closing step below
  // still follows. An exception leaving a std::thread would end the whole test process, hence the
  // catch that turns it into a test failure.
  std::thread driver([&] {
    try {
      script();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    try {
      shell.ui()->call([&] { shell.main_window().close(); });
    } catch (const std::runtime_error&) {
      // The script closed it already.
    }
  });
  // Returns once the main window is closed. The join afterwards keeps `shell` and `script`, both
  // captured by reference, alive for as long as the driver uses them.
  shell.run();
  driver.join();
}

// Called by WebKit on the GTK thread when the script has ended. It takes over the promise that
// evaluate() allocated and frees it on both paths.
void script_finished(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::promise<std::string>> answer(static_cast<std::promise<std::string>*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    // The exception travels through the future, so an error in the page's script is thrown from
    // evaluate() on the driver thread, where drive() reports it.
    answer->set_exception(std::make_exception_ptr(std::runtime_error(error->message)));
    g_error_free(error);
    return;
  }
  char* text = jsc_value_to_string(value);
  answer->set_value(text);
  g_free(text);
  g_object_unref(value);
}

// Runs `script` in the main window's page and returns its value as text.
std::string evaluate(Shell& shell, const std::string& script) {
  // On the heap because the callback may come after evaluate() has given up and thrown; a local
  // promise would be gone by then.
  auto* answer = new std::promise<std::string>();
  std::future<std::string> value = answer->get_future();
  // Only starts the script. The answer comes from a later turn of the GTK loop, so waiting for it
  // on the GTK thread would block the very loop that delivers it.
  shell.ui()->call([&] {
    webkit_web_view_evaluate_javascript(shell.main_window().view(), script.c_str(), -1, nullptr,
                                        nullptr, nullptr, script_finished, answer);
  });
  if (value.wait_for(PATIENCE) != std::future_status::ready) {
    throw std::runtime_error("the script did not finish");
  }
  return value.get();
}

// Every pixel lands in one of the two counts, so for a picture that was taken they add up to width
// times height.
struct Picture {
  long long background = 0;  // pixels of the program's background colour
  long long ink = 0;         // all others
};

// What the window shows now, as the X server has it; saved as PNG into the folder that
// MARKET_TEST_SCREENSHOTS names, when it is set.
Picture screenshot(GtkWindow* window, const std::string& name) {
  // Touches GTK objects directly, so it has to run on the GTK thread, as through ui.call.
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  GdkPixbuf* pixels = gdk_pixbuf_get_from_window(surface, 0, 0, gdk_window_get_width(surface),
                                                 gdk_window_get_height(surface));
  Picture picture;
  // When no picture can be taken both counts stay 0, which a polling caller sees as nothing drawn
  // yet.
  if (!pixels) return picture;
  if (const char* folder = std::getenv("MARKET_TEST_SCREENSHOTS")) {
    gdk_pixbuf_save(pixels, (std::string(folder) + "/" + name + ".png").c_str(), "png", nullptr,
                    nullptr);
  }
  const int channels = gdk_pixbuf_get_n_channels(pixels);
  // Rows may be padded, so a row's start is found by the stride and not by width times channels.
  // With 3 channels and a stride of 4200, pixel x=2, y=1 starts at byte 4200 + 6 = 4206.
  const int stride = gdk_pixbuf_get_rowstride(pixels);
  const guchar* data = gdk_pixbuf_read_pixels(pixels);
  for (int y = 0; y < gdk_pixbuf_get_height(pixels); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(pixels); ++x) {
      // Only an exact match with 7, 11, 23 is background; the blended edge pixels of smoothed text
      // count as ink.
      const guchar* p = data + y * stride + x * channels;
      (p[0] == 0x07 && p[1] == 0x0b && p[2] == 0x17 ? picture.background : picture.ink) += 1;
    }
  }
  g_object_unref(pixels);
  return picture;
}

// Expects the web view to be the window's direct child. Before anything is loaded the view has no
// address, which gives "".
std::string page_of(GtkWindow* window) {
  const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))));
  return uri ? uri : "";
}

// Two replies that should become downloads for different reasons: the first asks for it by header,
// the second has only a content type that the web view cannot display.
void download_routes(market::http::Router& router) {
  using market::http::Reply;
  router.add({"GET", "/api/test/rapor", market::http::Guard::none(),
              [](market::http::GuardedRequest&) {
                Reply reply = Reply::text("kod;ad\n1;Domates\n", "text/csv");
                // Gives the file name too, which the address ending in "rapor" does not have.
                reply.set_header("Content-Disposition", "attachment; filename=\"rapor.csv\"");
                return reply;
              },
              "test"});
  router.add({"GET", "/api/test/tablo.xlsx", market::http::Guard::none(),
              [](market::http::GuardedRequest&) {
                // No Content-Disposition here, so the name "tablo.xlsx" can come only from the
                // address.
                return Reply::text(
                    "PK-tablo",
                    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
              },
              "test"});
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, but TearDown still runs.
    if (!market::test::window_system_ready()) GTEST_SKIP() << "no display";
  }
  // Lets the server stop at once instead of waiting out the web view's idle connections.
  void TearDown() override { market::test::end_web_network_process(); }

  // Gives the same folders and address at each call within a test, so two shells built one after
  // the other share their storage. Both folders lie in a temporary folder of the test's own.
  ShellOptions options() const {
    return {"http://127.0.0.1:" + std::to_string(server_.port()) + "/", folders_.path() / "pencere",
            folders_.path() / "indirilenler"};
  }

  TempDir folders_;
  TestServer server_{{}, download_routes};
};

TEST_F(Window, TheMainWindowShowsTheStartPageWithTheProgramsConstants) {
  Shell shell(options());
  drive(shell, [&] {
    UiThread& ui = *shell.ui();
    // Waiting for the page comes first, as the address and the picture checked below depend on the
    // load.
    ASSERT_TRUE(eventually(ui, [&] { return shell.main_window().page_loaded(); }));
    ui.call([&] {
      GtkWindow* window = shell.main_window().window();
      EXPECT_STREQ(gtk_window_get_title(window), "Tavilor Vododa");
      int width = 0, height = 0;
      // The default size is the one the window has when not maximized; the size request read next
      // is its lower limit.
      gtk_window_get_default_size(window, &width, &height);
      EXPECT_EQ(width, 1400);
      EXPECT_EQ(height, 880);
      gtk_widget_get_size_request(GTK_WIDGET(window), &width, &height);
      EXPECT_EQ(width, 1024);
      EXPECT_EQ(height, 680);
      EXPECT_TRUE(gtk_window_is_maximized(window));
      EXPECT_EQ(page_of(window), options().address);
      GdkRGBA colour;
      webkit_web_view_get_background_color(shell.main_window().view(), &colour);
      // GDK allocates the text, so g_free has to release it. The form "rgb(...)" also shows that
      // the colour is opaque; a translucent one would read "rgba(...)".
      std::unique_ptr<char, decltype(&g_free)> text(gdk_rgba_to_string(&colour), &g_free);
      EXPECT_STREQ(text.get(), "rgb(7,11,23)");
    });
    // Kept outside the condition so that a failure message can print the counts of the last
    // attempt.
    Picture shown;
    EXPECT_TRUE(eventually(ui,
                           [&] {
                             shown = screenshot(shell.main_window().window(), "ana-pencere");
                             // Both halves are needed: a window with only the background has no
                             // ink, and one still all white has no background. Painting may follow
                             // the end of loading, so the picture is taken again until it fits.
                             return shown.ink > 500 && shown.background > shown.ink;
                           }))
        << "background pixels " << shown.background << ", others " << shown.ink;
  });
}

TEST_F(Window, TheCustomerWindowTogglesFromARequestThreadAndClosesWithTheMainWindow) {
  Shell shell(options());
  drive(shell, [&] {
    UiThread& ui = *shell.ui();
    ASSERT_TRUE(eventually(ui, [&] { return shell.main_window().page_loaded(); }));
    // Fetched after the shell exists and called below straight from the driver thread, without
    // ui.call, just as a request thread would.
    const auto hooks = market::core::customer_window_hooks();
    ASSERT_TRUE(hooks.toggle && hooks.is_open);

    // toggle() answers with the new state: true when it has opened the window, false when it has
    // closed it.
    EXPECT_TRUE(hooks.toggle());
    EXPECT_TRUE(hooks.is_open());
    ui.call([&] {
      GtkWindow* window = shell.customer_window().window();
      // A null window ends only this lambda; the toggles after it still run.
      ASSERT_NE(window, nullptr);
      EXPECT_STREQ(gtk_window_get_title(window), "Müşteri Ekranı");
      int width = 0, height = 0;
      gtk_window_get_default_size(window, &width, &height);
      EXPECT_EQ(width, 900);
      EXPECT_EQ(height, 600);
      EXPECT_EQ(page_of(window), options().address + "static/musteri.html");
    });
    EXPECT_FALSE(hooks.toggle());
    EXPECT_FALSE(hooks.is_open());

    // Opened once more so that closing the main window has an open customer window to take along.
    EXPECT_TRUE(hooks.toggle());
    ui.call([&] { shell.main_window().close(); });
  });
  // The loop has ended and the driver is joined, so this thread can ask directly.
  EXPECT_FALSE(shell.customer_window().is_open());
  // The shell object still exists, but its loop is over: a late request gets an exception instead
  // of waiting for an answer that cannot come.
  EXPECT_THROW(market::core::customer_window_hooks().is_open(), std::runtime_error);
}

// Whether some file under `folder` holds `text`, in UTF-8 or in UTF-16 (as SQLite may keep it).
bool stored_under(const std::filesystem::path& folder, const std::string& text) {
  std::string wide;
  // Puts a zero byte after each character, so "ab" becomes 61 00 62 00. That is little-endian
  // UTF-16 for ASCII text only, so search for plain ASCII keys.
  for (char c : text) wide += std::string{c, '\0'};
  std::error_code ec;
  // With the error code a folder that does not exist yet gives an empty range and the answer
  // false, so callers can poll before anything is written.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string content = market::core::read_file(entry.path());
    if (content.find(text) != std::string::npos || content.find(wide) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST_F(Window, CookiesAndLocalStorageAreKeptOnDiskInTheStorageFolderAndReadBack) {
  {
    // The inner block destroys the first shell before the second one opens the same storage
    // folder.
    Shell first(options());
    drive(first, [&] {
      ASSERT_TRUE(eventually(*first.ui(), [&] { return first.main_window().page_loaded(); }));
      // The max-age makes the cookie persistent; without it, it would be a session cookie, which
      // is not meant to outlive the session. The closing 'ok' is the script's value.
      evaluate(first,
               "localStorage.setItem('oturum_anahtari', 'acik');"
               "document.cookie = 'kasiyer_no=17; max-age=86400; path=/'; 'ok'");
      // Storage is written some time after the script returns, so the test waits for both keys to
      // reach the disk before it goes on. Only files are read, so the GTK thread is not needed.
      EXPECT_TRUE(market::test::eventually([&] {
        return stored_under(options().storage_dir, "oturum_anahtari") &&
               stored_under(options().storage_dir, "kasiyer_no");
      }));
    });
  }
  // A new network process knows only what is on disk.
  market::test::end_web_network_process();
  Shell second(options());
  drive(second, [&] {
    ASSERT_TRUE(eventually(*second.ui(), [&] { return second.main_window().page_loaded(); }));
    // Checks both stores in one answer: the local storage value, a bar, then the page's cookies.
    EXPECT_EQ(evaluate(second, "localStorage.getItem('oturum_anahtari') + '|' + document.cookie"),
              "acik|kasiyer_no=17");
  });
}

class Links : public Window {
 protected:
  void SetUp() override {
    // A skip in there returns only from the base SetUp, so the lines below run even then and
    // TearDown always has a PATH to put back.
    Window::SetUp();
    market::test::install_browser_stand_in(bin_.path());
    old_path_ = std::getenv("PATH");
    ::setenv("PATH", (bin_.str() + ":" + old_path_).c_str(), 1);
    ::setenv("KASA_TEST_OPENED", opened_file().c_str(), 1);
  }
  void TearDown() override {
    Window::TearDown();
    ::setenv("PATH", old_path_.c_str(), 1);
    ::unsetenv("KASA_TEST_OPENED");
  }

  std::filesystem::path opened_file() const { return bin_.path() / "opened.txt"; }
  std::string opened() const { return market::test::text_if_present(opened_file()); }

  TempDir bin_;
  std::string old_path_;
};

TEST_F(Links, LinksToAnotherSiteOpenInTheSystemBrowserAndALinkOfOursInTheWindow) {
  Shell shell(options());
  // Differs from the server's own address in the port, which is enough to make it another site.
  // Nothing has to listen there, since the address is only recorded.
  const std::string outside =
      "http://127.0.0.1:" + std::to_string(server_.port() + 1) + "/kampanya";
  drive(shell, [&] {
    UiThread& ui = *shell.ui();
    ASSERT_TRUE(eventually(ui, [&] { return shell.main_window().page_loaded(); }));
    // The scripts share the page's global scope, where declaring the same const twice is an error;
    // hence a different name for each link.
    evaluate(shell, "const a = document.createElement('a'); a.href = '" + outside +
                        "'; document.body.appendChild(a); a.click(); 'ok'");
    // Compares the whole record, so an address opened twice would fail as well.
    EXPECT_TRUE(market::test::eventually([&] { return opened() == outside + "\n"; })) << opened();
    const std::string new_window = outside + "/yeni";
    // target='_blank' asks for a new window instead of a navigation, a separate path that must
    // also end in the system browser.
    evaluate(shell, "const w = document.createElement('a'); w.href = '" + new_window +
                        "'; w.target = '_blank'; document.body.appendChild(w); w.click(); 'ok'");
    EXPECT_TRUE(market::test::eventually([&] {
      return opened() == outside + "\n" + new_window + "\n";
    })) << opened();
    evaluate(shell,
             "const b = document.createElement('a'); b.href = '/static/musteri.html';"
             "document.body.appendChild(b); b.click(); 'ok'");
    EXPECT_TRUE(eventually(ui, [&] {
      return page_of(shell.main_window().window()) == options().address + "static/musteri.html";
    }));
    // Asked after the page has changed: the link of ours must have left no third line in the
    // record.
    EXPECT_EQ(opened(), outside + "\n" + new_window + "\n");
  });
}

TEST_F(Window, WhatTheWindowCannotShowIsSavedToTheDownloadsFolderUnderAFreeName) {
  Shell shell(options());
  // Takes the name the first download asks for, so that a free one has to be found. It must be
  // there before the load starts.
  market::test::write_text(options().downloads_dir / "rapor.csv", "older");
  drive(shell, [&] {
    UiThread& ui = *shell.ui();
    ASSERT_TRUE(eventually(ui, [&] { return shell.main_window().page_loaded(); }));
    const struct {
      const char* path;
      const char* saved_as;
      std::string content;
    } downloads[] = {
        {"api/test/rapor", "rapor (1).csv", "kod;ad\n1;Domates\n"},
        {"api/test/tablo.xlsx", "tablo.xlsx", "PK-tablo"},
    };
    for (const auto& d : downloads) {
      // Starts the load as if the page had navigated there; the waiting happens outside, on the
      // driver thread.
      ui.call([&] {
        webkit_web_view_load_uri(shell.main_window().view(), (options().address + d.path).c_str());
      });
      const auto file = options().downloads_dir / d.saved_as;
      // Comparing the full content means that a file still missing or half written is simply asked
      // for again.
      EXPECT_TRUE(market::test::eventually([&] {
        return market::test::text_if_present(file) == d.content;
      })) << d.path;
    }
    // The file that was there first must keep its content, which shows that the download went
    // beside it and not over it.
    EXPECT_EQ(market::core::read_file(options().downloads_dir / "rapor.csv"), "older");
  });
}

}  // namespace
}  // namespace kasa
