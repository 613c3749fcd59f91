// A freshly set-up shop on its own server with the owner signed in at the till, for stories
// that run one after another in one browser; closing it checks that the page asked nothing
// of another address and threw nothing.
import {after, before} from 'node:test';

import {close_checked, TestBrowser} from './browser.mjs';
import {open_till, session_token, set_up_shop, SHOP, sign_in_by_pin} from './flows.mjs';
import {TestServer} from './server.mjs';
import {owner_token} from './shop_api.mjs';

export async function open_owner_shop(size = {}) {
  const server = await TestServer.start();
  const browser = await TestBrowser.open(server, size);
  const page = browser.page;
  await set_up_shop(page, server);
  await sign_in_by_pin(page, SHOP.owner, SHOP.pin);
  await open_till(page);
  return {server, browser, page, token: await session_token(page)};
}

export async function close_owner_shop({server, browser}) {
  try {
    await close_checked(browser);
  } finally {
    await server.stop();
  }
}

// Registers the suite's hooks: the shop is opened before its first test and closed after the
// last. The object returned is filled in by then.
export function owner_shop_for_suite(size = {}) {
  const shop = {};
  before(async () => Object.assign(shop, await open_owner_shop(size)));
  after(() => close_owner_shop(shop));
  return shop;
}

// Registers the hooks of a suite whose stories each open a browser of their own: a shop set
// up in a browser closed at once, its server and the owner's token filled in before the
// first test, the server stopped after the last.
export function set_up_shop_for_suite() {
  const shop = {};
  before(async () => {
    shop.server = await TestServer.start();
    const browser = await TestBrowser.open(shop.server);
    await set_up_shop(browser.page, shop.server);
    await browser.close();
    shop.token = await owner_token(shop.server);
  });
  after(() => shop.server.stop());
  return shop;
}
