// The steps a person takes, shared by the tests.
import {errors} from 'playwright-core';

export const SHOP = {
  name: 'Yıldız Market',
  owner: 'Ayşe Yıldız',
  pin: '2468'
};

export async function fill_setup(page, {name, owner, pin, pin_again = pin, email = ''}) {
  await page.getByLabel('Dükkan adı').fill(name);
  await page.getByLabel('Adınız soyadınız').fill(owner);
  await page.getByLabel('PIN', {exact: true}).fill(pin);
  await page.getByLabel('PIN (tekrar)').fill(pin_again);
  await page.getByLabel('E-posta (isteğe bağlı)').fill(email);
  await page.getByRole('button', {name: 'Kurulumu tamamla'}).click();
}

export async function set_up_shop(page, server, shop = SHOP) {
  await page.goto(server.url);
  await fill_setup(page, shop);
  await page.getByRole('button', {name: shop.owner}).waitFor();
}

export async function sign_in_by_pin(page, name, pin) {
  await page.getByRole('button', {name}).click();
  await page.keyboard.type(pin);
  await page.keyboard.press('Enter');
}

// Waits for the start screen, where sign-in leads.
export function start_screen(page) {
  return page.getByRole('heading', {name: 'Başlangıç'}).waitFor();
}

export function screen_menu(page) { return page.getByRole('navigation', {name: 'Ekranlar'}); }

// The titles of every screen the menu offers, those in closed groups too, in menu order.
export function offered_screens(page) {
  return screen_menu(page).getByRole('link', {includeHidden: true}).allTextContents();
}

// Opens the screen titled `title` from the menu, through its group when it is in one, and
// returns once the screen shown before is gone: the shell first asks the server for the
// profile, and keys typed meanwhile would reach the old screen. The top bar is drawn anew
// with every change of screen, closing the group just opened when that happens in between,
// so the group is opened again until the link is clicked.
export async function open_screen(page, title, options = {}) {
  await page.evaluate(() => document.querySelector('main.screen')?.setAttribute('data-left', ''));
  await click_in_menu(page, title, options);
  await page.locator('main.screen[data-left]').waitFor({state: 'detached'});
}

async function click_in_menu(page, title, {timeout = 30000}) {
  const named = {name: title, exact: true, includeHidden: true};
  const link = screen_menu(page).getByRole('link', named);
  const closed_group =
      screen_menu(page).locator('details:not([open])').filter({has: page.getByRole('link', named)});
  const until = Date.now() + timeout;
  for (;;) {
    const left = () => Math.max(until - Date.now(), 1);
    if (await closed_group.count()) await closed_group.locator('summary').click({timeout: left()});
    try {
      return await link.click({timeout: Math.min(left(), 2000)});
    } catch (error) {
      if (!(error instanceof errors.TimeoutError) || Date.now() >= until) throw error;
    }
  }
}

// Opens the till from the menu, as a person does after signing in at the start screen.
export async function open_till(page) {
  await open_screen(page, 'Satış');
  await page.locator('#scan:focus').waitFor();
}

export async function session_token(page) {
  return page.evaluate(() => sessionStorage.getItem('market_token'));
}

// Waits for a message shown as an alert with `text` in it.
export function see_alert(page, text) {
  return page.getByRole('alert').filter({hasText: text}).waitFor();
}

// Opens the payment from the till and pays `lira` in cash.
export async function pay_cash(page, lira) {
  await page.keyboard.press('F9');
  await page.getByLabel('Alınan tutar').fill(lira);
  await page.keyboard.press('Enter');
}

// Types `code` into the field labelled `label` as a scanner does and sends it.
export async function scan_into(page, code, label = 'Barkod') {
  const field = page.getByLabel(label, {exact: true});
  await field.fill(code);
  await field.press('Enter');
}

// Sells what `codes` name at the till for cash; returns the receipt's document number.
export async function sell_at_till(page, codes, lira) {
  await open_screen(page, 'Satış');
  for (const code of codes) {
    await page.locator('#scan:focus').waitFor();
    await page.keyboard.type(code);
    await page.keyboard.press('Enter');
  }
  await page.locator('.basket tbody tr[data-line]').first().waitFor();
  await pay_cash(page, lira);
  const doc_no = await page.getByTestId('doc-no').innerText();
  await page.keyboard.press('Enter');
  await page.locator('#scan:focus').waitFor();
  return doc_no;
}
