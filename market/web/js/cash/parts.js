// Pieces the money screens share: dates of the shop, amount fields, tables, tabs, the
// account choice and a poster that sends one money movement at most once.
import {get, post} from '../api.js';
import {show_load_failure} from '../back/editor.js';
import {clear, h} from '../dom.js';
import {fmt_tl, parse_kurus} from '../format.js';
import {navigate} from '../router.js';
import {error_line, field, run_guarded} from '../ui/form.js';

const SHOP_DAY = new Intl.DateTimeFormat('en-CA', {timeZone: 'Europe/Istanbul'});

// Today in the shop's time zone, "2026-03-05".
export function today() { return SHOP_DAY.format(new Date()); }

export const ACCOUNT_KINDS = {
  kasa: 'Kasa',
  pos: 'POS',
  banka: 'Banka'
};

export const METHODS = [['nakit', 'Nakit'], ['kart', 'Kart'], ['havale', 'Havale / EFT']];

// A lira field typed with a decimal comma; `read()` gives kuruş, or null after marking it.
export function money_field(label, {name, hint = '', positive = true} = {}) {
  const input = h('input', {name, inputmode: 'decimal', autocomplete: 'off'});
  const node = field(label, input, hint);
  return {
    node,
    input,
    read() {
      const kurus = parse_kurus(input.value);
      const bad = kurus === null || (positive && kurus <= 0);
      node.classList.toggle('invalid', bad);
      node.title = bad ? BAD_AMOUNT : '';
      return bad ? null : kurus;
    },
  };
}

export function date_input(name, value = '') { return h('input', {type: 'date', name, value}); }

export function select_input(name, options, value = '') {
  const select =
      h('select', {name}, options.map(([v, label]) => h('option', {value: v, text: label})));
  if (value) select.value = value;
  return select;
}

export function money_cell(kurus) {
  return h('span', {class: kurus < 0 ? 'warn' : '', text: fmt_tl(kurus)});
}

// `columns`: [{label, value(row) → text or node, num}].
export function data_table(columns, rows, {empty = 'Kayıt yok.', foot = null} = {}) {
  return h(
      'table', {},
      h('thead', {},
        h('tr', {}, columns.map((c) => h('th', {class: c.num ? 'num' : '', text: c.label})))),
      h('tbody', {},
        rows.length ?
            rows.map(
                (row) =>
                    h('tr', {},
                      columns.map((c) => h('td', {class: c.num ? 'num' : ''}, c.value(row))))) :
            h('tr', {}, h('td', {colspan: String(columns.length), class: 'muted', text: empty}))),
      foot ? h('tfoot', {}, foot) : null);
}

// Buttons of sub-screens; `items`: [[key, label]], the current one marked.
export function tab_bar(items, current, go) {
  return h(
      'div', {class: 'tabs no-print'},
      items.map(
          ([key, label]) =>
              h('button',
                {type: 'button', class: key === current ? 'active' : '', onclick: () => go(key)},
                label)));
}

export async function load_accounts() {
  const accounts = await get('/api/m/cash_accounts');
  return accounts.filter((a) => a.active !== false);
}

export function account_options(accounts) {
  return accounts.map((a) => [a.id, `${a.name} (${ACCOUNT_KINDS[a.kind] || a.kind})`]);
}

// The shop's cash drawer, offered first where an account is chosen.
export function drawer_id(accounts) {
  const drawers = accounts.filter((a) => a.kind === 'kasa');
  const drawer = drawers.find((a) => a.is_default) || drawers[0];
  return drawer ? drawer.id : '';
}

export function print_button() {
  return h('button', {type: 'button', class: 'no-print', onclick: () => window.print()}, 'Yazdır');
}

// Posts a money movement with an Idempotency-Key kept until the server has answered, so a
// repeat after a lost answer is recorded once.
export function once_poster() {
  let key = crypto.randomUUID();
  return async (path, body) => {
    try {
      const reply = await post(path, body, {'Idempotency-Key': key});
      key = crypto.randomUUID();
      return reply;
    } catch (error) {
      if (error.name === 'ApiError' && error.status !== 0) key = crypto.randomUUID();
      throw error;
    }
  };
}

// A form that records one movement: `read(message)` gives the request or null (after saying
// why in `message`); `send(request)` posts it, and its refusal is shown above the fields.
export function voucher_form({head = [], fields, read, send, label = 'Kaydet'}) {
  const message = error_line();
  const submit = h('button', {type: 'submit', class: 'primary'}, label);
  const form =
      h('form', {class: 'stack', novalidate: true}, message, ...head,
        h('div', {class: 'grid'}, fields), h('div', {class: 'actions'}, submit));
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    message.textContent = '';
    const request = read(message);
    if (request) run_guarded(submit, message, () => send(request));
  });
  return form;
}

export const BAD_AMOUNT = 'Geçerli bir tutar girin (ör. 12,50).';

// A screen of sub-screens under `route`: `views` [{key, label, load}], the one named `key`
// (else the first) shown with `rest` of the route.
export function tabbed_screen(root, {title, route, views, key, rest = []}) {
  const view = views.find((v) => v.key === key) || views[0];
  const body = h('div', {class: 'stack'});
  clear(
      root,
      h('div', {class: 'row no-print'}, h('h1', {class: 'spacer', text: title}),
        tab_bar(views.map((v) => [v.key, v.label]), view.key, (k) => navigate(route, k))),
      body);
  view.load()
      .then((module) => body.isConnected && module.show(body, rest))
      .catch((error) => show_load_failure(body, error));
}

// The answer of `request()`, or null after showing the server's refusal in `message`.
export async function answer_or_refusal(message, request) {
  message.textContent = '';
  try {
    return await request();
  } catch (error) {
    if (error.name !== 'ApiError') throw error;
    message.textContent = error.detail;
    return null;
  }
}
