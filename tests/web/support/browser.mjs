// Headless Debian Chromium driven by Playwright, kept on this machine: background
// networking is switched off, every host name but the loopback address fails to resolve,
// and everything not on the loopback goes to a proxy address where nothing listens, so it
// fails. Requests of the page to any other origin than the test server are recorded.
// (Requests are watched, not intercepted: interception would switch the HTTP cache off.)
import assert from 'node:assert/strict';
import {existsSync, mkdirSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {delimiter, join} from 'node:path';
import {chromium} from 'playwright-core';

function chromium_path() {
  if (process.env.MARKET_CHROMIUM) return process.env.MARKET_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium not found on PATH (set MARKET_CHROMIUM)');
}

const as_root = process.getuid?.() === 0;

export const FLAGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  '--proxy-server=http://127.0.0.1:9',
];

export const ARTEFACTS = process.env.MARKET_WEB_ARTEFACTS || join(tmpdir(), 'market-web-artefacts');

export class TestBrowser {
  // The smallest window the till is made for, unless told otherwise; `touch` gives a touch
  // screen.
  static async open(server, {width = 1024, height = 680, touch = false} = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'market-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: chromium_path(),
      headless: true,
      // Playwright adds --no-sandbox unless the sandbox is asked for; root cannot have it.
      chromiumSandbox: !as_root,
      args: FLAGS,
      viewport: {width, height},
      hasTouch: touch,
      locale: 'tr-TR',
      timezoneId: 'Europe/Istanbul',
    });
    const browser = new TestBrowser(context, profile, server);
    context.on('request', (request) => browser.#watch(request.url()));
    browser.page = context.pages()[0] || (await context.newPage());
    browser.page.on('pageerror', (error) => browser.page_errors.push(error));
    return browser;
  }

  constructor(context, profile, server) {
    this.context = context;
    this.profile = profile;
    this.origin = new URL(server.url).origin;
    this.foreign_requests = [];
    this.page_errors = [];
  }

  #watch(url) {
    const own =
        url.startsWith(this.origin + '/') || url.startsWith('data:') || url.startsWith('blob:');
    if (!own) this.foreign_requests.push(url);
  }

  async screenshot(name) {
    mkdirSync(ARTEFACTS, {recursive: true});
    const path = join(ARTEFACTS, name + '.png');
    await this.page.screenshot({path, fullPage: false});
    return path;
  }

  async close() {
    await this.context.close();
    rmSync(this.profile, {recursive: true, force: true});
  }
}

// Checks that the page asked nothing of another address and threw nothing, and closes the
// browser either way.
export async function close_checked(browser) {
  try {
    assert.deepEqual(
        browser.foreign_requests, [], 'the page asked for something outside this server');
    assert.deepEqual(browser.page_errors.map(String), [], 'the page threw');
  } finally {
    await browser.close();
  }
}

// Runs `body(page, browser)` in a browser of its own and then checks that the page asked
// nothing of another address and threw nothing.
export async function with_browser(server, body) {
  const browser = await TestBrowser.open(server);
  try {
    await body(browser.page, browser);
    assert.deepEqual(
        browser.foreign_requests, [], 'the page asked for something outside this server');
    assert.deepEqual(browser.page_errors.map(String), [], 'the page threw');
  } finally {
    await browser.close();
  }
}
