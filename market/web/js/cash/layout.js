// The frame of the money screens: shop dates, amount cells, tables, sub-screen tabs and the
// print button.
import {show_load_failure} from '../back/editor.js';
import {clear, h} from '../dom.js';
import {fmt_tl} from '../format.js';
import {navigate} from '../router.js';

const SHOP_DAY = new Intl.DateTimeFormat('en-CA', {timeZone: 'Europe/Istanbul'});

// Today in the shop's time zone, "2026-03-05".
export function today() { return SHOP_DAY.format(new Date()); }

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

export function print_button() {
  return h('button', {type: 'button', class: 'no-print', onclick: () => window.print()}, 'Yazdır');
}
