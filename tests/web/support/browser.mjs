// Headless Debian Chromium driven by Playwright, kept on this machine: background
// networking is switched off, every host name but the loopback address fails to resolve,
// and any page request to another origin than the test server is refused and recorded.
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
];

export const ARTEFACTS = process.env.MARKET_WEB_ARTEFACTS || join(tmpdir(), 'market-web-artefacts');

export class TestBrowser {
  static async open(server, {width = 1024, height = 680} = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'market-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: chromium_path(),
      headless: true,
      // Playwright adds --no-sandbox unless the sandbox is asked for; root cannot have it.
      chromiumSandbox: !as_root,
      args: FLAGS,
      viewport: {width, height},
      locale: 'tr-TR',
      timezoneId: 'Europe/Istanbul',
    });
    const browser = new TestBrowser(context, profile, server);
    await context.route('**/*', (route) => browser.#guard(route));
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

  #guard(route) {
    const url = route.request().url();
    if (url.startsWith(this.origin + '/') || url.startsWith('data:') || url.startsWith('blob:'))
      return route.continue();
    this.foreign_requests.push(url);
    return route.abort('blockedbyclient');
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
