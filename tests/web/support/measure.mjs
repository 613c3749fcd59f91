// Loads a screen afresh for a signed-in session and reads what the browser recorded: the
// time from the start of navigation to the screen's ready mark, and every response with its
// decoded size.
import assert from 'node:assert/strict';

// The till, ready when its scan field has the focus. `cold` empties the browser cache
// first, so every file comes from the server again; otherwise the measured load follows
// one that filled the cache.
export function load_till(browser, {cold}) {
  return load_screen(browser, {cold, ready: '#scan:focus', mark: 'till-ready'});
}

// The screen in view, ready when `ready` (a selector) is on the page and `mark` is set;
// `settled`, when given, is waited for too before the responses are read.
export async function load_screen(browser, {cold, ready, mark, settled = null}) {
  const page = browser.page;
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: cold});
  if (cold)
    await cdp.send('Network.clearBrowserCache');
  else
    await page.reload();  // so that the measured load finds every file in the cache
  await page.reload();
  await page.locator(ready).first().waitFor();
  await page.waitForFunction((mark) => performance.getEntriesByName(mark).length > 0, mark);
  if (settled) await page.locator(settled).first().waitFor();
  const figures = await page.evaluate((mark) => {
    const ready = performance.getEntriesByName(mark)[0];
    const navigation = performance.getEntriesByType('navigation')[0];
    const entries = [navigation, ...performance.getEntriesByType('resource')];
    return {
      tti_ms: ready.startTime,
      responses: entries.map((e) => ({
                               url: e.name,
                               bytes: e.decodedBodySize,
                               transferred: e.transferSize,
                               started: e.startTime,
                               ended: e.responseEnd
                             })),
    };
  }, mark);
  await cdp.detach();
  const is_file = (url) => !new URL(url).pathname.startsWith('/api/');
  const sum = (list) => list.reduce((total, r) => total + r.bytes, 0);
  return {
    ...figures,
    file_bytes: sum(figures.responses.filter((r) => is_file(r.url))),
    api_bytes: sum(figures.responses.filter((r) => !is_file(r.url))),
  };
}

// Fails unless every response of the load came from `server` and all of them together
// stayed under `budget` bytes.
export function assert_own_and_within(figures, server, budget) {
  const origin = new URL(server.url).origin;
  for (const response of figures.responses)
    assert.ok(response.url.startsWith(origin + '/'), response.url);
  assert.ok(
      figures.file_bytes + figures.api_bytes < budget,
      `${figures.file_bytes} bytes of files and ${figures.api_bytes} of replies`);
}
