// The top bar's menu on the narrow screens shops have: it never scrolls sideways, with a
// group open or not, offers each person the screens their permissions allow, grouped,
// opens every one of them, and is used from the keyboard without taking the till's keys.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {TestBrowser, with_browser} from './support/browser.mjs';
import {create_firm, FIRM, sign_in_by_password} from './support/cloud_flows.mjs';
import {cloud_unavailable, OPERATOR, password_token, start_cloud_server} from './support/cloud_server.mjs';
import {assert_drawn} from './support/drawn.mjs';
import {offered_screens, open_screen, open_till, pay_cash, screen_menu, SHOP, sign_in_by_pin, start_screen} from './support/flows.mjs';
import {set_up_shop_for_suite} from './support/owner_shop.mjs';
import {allow_negative_stock, create_product, needs, saved} from './support/shop_api.mjs';

const USERS = [['GET', '/api/users'], ['POST', '/api/users']];
const SELLING = [['POST', '/api/m/products'], ['GET', '/api/scan?code=1'], ['POST', '/api/sales']];

const SIZES = [{width: 1024, height: 680}, {width: 1366, height: 768}];

// Who signs in, the top bar's entries (a group or a plain link) and every screen offered.
const PEOPLE = [
  {
    user: {name: SHOP.owner, pin: SHOP.pin},
    entries: [
      'link Başlangıç', 'group Satış', 'group Stok', 'group Hesaplar', 'link Raporlar',
      'group Yönetim'
    ],
    screens: [
      'Başlangıç', 'Satış', 'Belgeler', 'Siparişler', 'Ürünler', 'Mal kabul', 'Stok', 'Sayım',
      'Cariler', 'Kasa', 'Cari ekstre', 'Çek / senet', 'Raporlar', 'Ayarlar', 'Kullanıcılar',
      'Bulut'
    ]
  },
  {
    user: {name: 'Mine Müdür', role: 'manager', pin: '2222'},
    entries: [
      'link Başlangıç', 'group Satış', 'group Stok', 'group Hesaplar', 'link Raporlar',
      'link Ayarlar'
    ],
    screens: [
      'Başlangıç', 'Satış', 'Belgeler', 'Siparişler', 'Ürünler', 'Mal kabul', 'Stok', 'Sayım',
      'Cariler', 'Kasa', 'Cari ekstre', 'Çek / senet', 'Raporlar', 'Ayarlar'
    ]
  },
  {
    user: {name: 'Can Kasiyer', role: 'cashier', pin: '1111'},
    entries: ['link Başlangıç', 'group Satış', 'link Ürünler', 'group Hesaplar'],
    screens: [
      'Başlangıç', 'Satış', 'Belgeler', 'Siparişler', 'Ürünler', 'Cariler', 'Kasa', 'Cari ekstre',
      'Çek / senet'
    ]
  },
];

function top_entries(page) {
  return screen_menu(page).evaluate(
      (nav) => [...nav.children].map(
          (entry) => entry.tagName === 'DETAILS' ?
              'group ' + entry.querySelector('summary').textContent :
              'link ' + entry.textContent));
}

// Fails when the page or the top bar would scroll sideways, an entry of the menu lies
// outside the part of the menu shown, or an open group's list reaches past the window.
async function assert_fits(page, what) {
  const sizes = await page.evaluate(() => {
    const widths = (element) => [element.scrollWidth, element.clientWidth];
    const right = (element) => Math.round(element.getBoundingClientRect().right);
    const bar = document.querySelector('header.topbar');
    const menu = bar.querySelector('nav');
    const list = bar.querySelector('details[open] .menu-list');
    return {
      page: widths(document.documentElement),
      bar: widths(bar),
      'last entry': [right(menu.lastElementChild), right(menu)],
      menu: [right(menu), right(bar)],
      'open list': list ? [right(list), innerWidth] : [0, 0]
    };
  });
  for (const [part, [needed, shown]] of Object.entries(sizes))
    assert.ok(needed <= shown, `${what}: the ${part} needs ${needed} px of ${shown}`);
}

async function screen_shown(page, title) {
  await page.waitForFunction((text) => document.title === text, title + ' · Tavilor Vododa');
  const current = screen_menu(page).locator('[aria-current="page"]');
  assert.deepEqual(await current.allTextContents(), [title]);
  const marked_group = screen_menu(page).locator('details.current');
  if (await marked_group.count())
    assert.equal(await marked_group.locator('[aria-current="page"]').count(), 1, title);
}

async function open_group(page, title) {
  await screen_menu(page).locator('summary', {hasText: title}).click();
  await screen_menu(page).locator('details[open]').waitFor();
}

describe('the top bar\'s menu', () => {
  const shop = set_up_shop_for_suite();
  let people_made = null;

  for (const size of SIZES) {
    it(`fits ${size.width}×${
           size.height} with any group open and opens every screen each person may use`,
       async (t) => {
         const {server, token} = shop;
         if (!(await needs(t, server, USERS))) return;
         people_made ||=
             Promise.all(PEOPLE.filter(({user}) => user.role)
                             .map(({user}) => saved(server, token, '/api/users', user)));
         await people_made;
         const browser = await TestBrowser.open(server, size);
         try {
           const page = browser.page;
           for (const {user, entries, screens} of PEOPLE) {
             await page.goto(server.url);
             await sign_in_by_pin(page, user.name, user.pin);
             await start_screen(page);
             assert.deepEqual(await top_entries(page), entries, user.name);
             assert.deepEqual(await offered_screens(page), screens, user.name);
             await assert_fits(page, user.name);
             for (const entry of entries.filter((e) => e.startsWith('group '))) {
               const title = entry.slice('group '.length);
               await open_group(page, title);
               await assert_fits(page, `${user.name}, ${title} open`);
               if (title === 'Satış')
                 assert_drawn(await browser.screenshot(
                     `menu-${user.role || 'owner'}-${size.width}-${title.toLowerCase()}`));
               await page.keyboard.press('Escape');
             }
             for (const title of screens) {
               await open_screen(page, title);
               await screen_shown(page, title);
               await assert_fits(page, `${user.name} at ${title}`);
             }
             await page.getByRole('button', {name: 'Çıkış'}).click();
           }
           assert.deepEqual(browser.page_errors.map(String), [], 'the page threw');
         } finally {
           await browser.close();
         }
       });
  }

  it('opens a group with Enter, closes it with Escape leaving the focus on it, and shows where the focus is',
     async () => {
       await with_browser(shop.server, async (page) => {
         const {server} = shop;
         await page.goto(server.url);
         await sign_in_by_pin(page, SHOP.owner, SHOP.pin);
         await start_screen(page);
         const focused = () => page.evaluate(() => {
           const element = document.activeElement;
           return {
             what: element.tagName.toLowerCase() + ' ' + element.textContent,
             outline: getComputedStyle(element).outlineStyle,
             open: [...document.querySelectorAll('header nav details[open] summary')].map(
                 (summary) => summary.textContent)
           };
         });
         await screen_menu(page).getByRole('link', {name: 'Başlangıç'}).focus();
         const steps = [
           ['Tab', 'summary Satış', []],
           ['Enter', 'summary Satış', ['Satış']],
           ['Tab', 'a Satış', ['Satış']],
           ['Escape', 'summary Satış', []],
           ['Tab', 'summary Stok', []],
           ['Enter', 'summary Stok', ['Stok']],
           ['Tab', 'a Ürünler', ['Stok']],
           ['Tab', 'a Mal kabul', ['Stok']],
         ];
         for (const [key, what, open] of steps) {
           await page.keyboard.press(key);
           const now = await focused();
           assert.deepEqual([now.what, now.open], [what, open], `after ${key}`);
           assert.notEqual(now.outline, 'none', `the focus on ${what} is shown`);
         }
         await page.keyboard.press('Enter');
         await screen_shown(page, 'Mal kabul');
         assert.deepEqual(
             await screen_menu(page).locator('details.current summary').allTextContents(),
             ['Stok']);
         // A click outside the menu closes the group that is open.
         await open_group(page, 'Hesaplar');
         await page.locator('header .brand').click();
         assert.equal(await screen_menu(page).locator('details[open]').count(), 0);
       });
     });

  it('leaves the till its scan field and its F-keys while a group is open, and clicking the till in the menu starts it afresh',
     async (t) => {
       const {server, token} = shop;
       if (!(await needs(t, server, SELLING))) return;
       await allow_negative_stock(server, token);
       await create_product(
           server, token, {name: 'Simit', barcode: '8690000000062', sale_price: 1500});
       await with_browser(server, async (page, browser) => {
         await page.goto(server.url);
         await sign_in_by_pin(page, SHOP.owner, SHOP.pin);
         await open_till(page);
         await open_group(page, 'Stok');
         await page.locator('#scan:focus').waitFor();
         await page.keyboard.type('8690000000062');
         await page.keyboard.press('Enter');
         await page.locator('.basket').getByText('Simit').waitFor();
         assert_drawn(await browser.screenshot('menu-kasa-acik-grup'));
         await page.keyboard.press('Escape');
         assert.equal(await screen_menu(page).locator('details[open]').count(), 0);
         await page.locator('#scan:focus').waitFor();

         await open_group(page, 'Hesaplar');
         await pay_cash(page, '20');
         await page.getByTestId('doc-no').waitFor();
         await page.keyboard.press('Enter');
         await page.locator('#scan:focus').waitFor();

         await page.keyboard.type('8690000000062');
         await page.keyboard.press('Enter');
         await page.locator('.basket').getByText('Simit').waitFor();
         await open_screen(page, 'Satış');
         await page.locator('.basket .empty').waitFor();
       });
     });
});

describe('the cloud panel\'s top bar', {skip: cloud_unavailable()}, () => {
  let server;
  before(async () => {
    server = await start_cloud_server();
  });
  after(() => server.stop());

  it('keeps the organisation and branch choices in a 1024 px bar with any group open',
     async (t) => {
       if (!(await needs(t, server, [['POST', '/api/admin/orgs'], ['POST', '/api/org/branches']])))
         return;
       const operator = await password_token(server, OPERATOR.email, OPERATOR.password);
       await create_firm(server, operator);
       const owner = await password_token(server, FIRM.email, FIRM.password);
       await saved(server, owner, '/api/org/branches', {name: 'Kadıköy', city: 'İstanbul'});
       await with_browser(server, async (page, browser) => {
         const people = [
           [OPERATOR.email, OPERATOR.password, ['Firma']],
           [FIRM.email, FIRM.password, ['Şube']],
         ];
         for (const [email, password, choices] of people) {
           await sign_in_by_password(page, server, email, password);
           if (email === OPERATOR.email)
             await page.getByLabel('Firma').selectOption({label: FIRM.name});
           for (const choice of choices)
             await page.locator('header.topbar').getByLabel(choice, {exact: true}).waitFor();
           await assert_fits(page, email);
           for (const title of await screen_menu(page).locator('summary').allTextContents()) {
             await open_group(page, title);
             await assert_fits(page, `${email}, ${title} open`);
             await page.keyboard.press('Escape');
           }
           assert_drawn(await browser.screenshot('menu-bulut-' + email.split('@')[0]));
           await page.getByRole('button', {name: 'Çıkış'}).click();
         }
       });
     });
});
