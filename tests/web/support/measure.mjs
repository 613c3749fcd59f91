// Loads the till afresh for a signed-in session and reads what the browser recorded: the
// time from the start of navigation to the till's ready mark (scan field focused), and
// every response with its decoded size.

// `cold` empties the browser cache first, so every file comes from the server again;
// otherwise the measured load follows one that filled the cache.
export async function load_till(browser, {cold}) {
  const page = browser.page;
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: cold});
  if (cold) await cdp.send('Network.clearBrowserCache');
  else await page.reload();  // so that the measured load finds every file in the cache
  await page.reload();
  await page.locator('#scan:focus').waitFor();
  const figures = await page.evaluate(() => {
    const ready = performance.getEntriesByName('till-ready')[0];
    const navigation = performance.getEntriesByType('navigation')[0];
    const entries = [navigation, ...performance.getEntriesByType('resource')];
    return {
      tti_ms: ready.startTime,
      responses: entries.map(
          (e) => ({url: e.name, bytes: e.decodedBodySize, transferred: e.transferSize})),
    };
  });
  await cdp.detach();
  const is_file = (url) => !new URL(url).pathname.startsWith('/api/');
  const sum = (list) => list.reduce((total, r) => total + r.bytes, 0);
  return {
    ...figures,
    file_bytes: sum(figures.responses.filter((r) => is_file(r.url))),
    api_bytes: sum(figures.responses.filter((r) => !is_file(r.url))),
  };
}
