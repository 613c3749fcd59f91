// Load driver: how fast the till becomes usable in headless Chromium on loopback, and how
// much it loads. Starts the real server (MARKET_SERVER) with a fresh shop, signs in, then
// reloads the till RUNS times from an empty cache and RUNS times from a warm one.
//   MARKET_SERVER=build/market-server node bench/web/till_load.mjs
// Needs the web tests' tools (scripts/install-deps).
import {TestBrowser} from '../../tests/web/support/browser.mjs';
import {set_up_shop, SHOP, sign_in_by_pin} from '../../tests/web/support/flows.mjs';
import {load_till} from '../../tests/web/support/measure.mjs';
import {TestServer} from '../../tests/web/support/server.mjs';

const RUNS = Number(process.env.RUNS || 20);

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

function summary(name, times) {
  const sorted = [...times].sort((a, b) => a - b);
  const fixed = (x) => x.toFixed(1).padStart(7);
  console.log(`${name.padEnd(12)} median ${fixed(percentile(sorted, 50))} ms   p90 ${
      fixed(percentile(sorted, 90))} ms   min ${fixed(sorted[0])} ms   (${times.length} loads)`);
}

const server = await TestServer.start();
const browser = await TestBrowser.open(server);
try {
  await set_up_shop(browser.page, server);
  await sign_in_by_pin(browser.page, SHOP.owner, SHOP.pin);
  await browser.page.locator('#scan').waitFor();
  let sizes = null;
  for (const cold of [true, false]) {
    const times = [];
    for (let run = 0; run < RUNS; ++run) {
      const figures = await load_till(browser, {cold});
      times.push(figures.tti_ms);
      if (cold) sizes = figures;
    }
    summary(cold ? 'empty cache' : 'warm cache', times);
  }
  const files = sizes.responses.filter((r) => !new URL(r.url).pathname.startsWith('/api/'));
  console.log(
      `loaded       ${files.length} files, ${(sizes.file_bytes / 1024).toFixed(1)} KB ` +
      `(+ ${(sizes.api_bytes / 1024).toFixed(1)} KB of API replies); ` +
      `${
          (sizes.responses.reduce((t, r) => t + r.transferred, 0) / 1024)
              .toFixed(1)} KB over the wire`);
  if (browser.foreign_requests.length)
    console.log('requests to other addresses:', browser.foreign_requests);
} finally {
  await browser.close();
  await server.stop();
}
