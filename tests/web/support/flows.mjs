// The steps a person takes, shared by the tests.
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

// Opens the till from the menu, as a person does after signing in at the start screen.
export async function open_till(page) {
  await page.getByRole('link', {name: 'Satış', exact: true}).click();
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
  await page.getByRole('link', {name: 'Satış', exact: true}).click();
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
