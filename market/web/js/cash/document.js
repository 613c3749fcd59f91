// The printable part of a screen: a heading with the shop, the document's own lines, and
// label–amount rows. Only this part reaches the paper (see the print rules of main.css).
import {h} from '../dom.js';
import {profile} from '../session.js';

import {money_cell} from './layout.js';

export function printed_document(title, subtitle, ...content) {
  return h(
      'section', {class: 'document', 'aria-label': title},
      h('div', {class: 'row'}, h('h2', {class: 'spacer', text: title}),
        h('strong', {text: profile().org_name})),
      h('p', {class: 'muted', text: subtitle}), ...content);
}

// [[label, kuruş]] as a two-column table.
export function amount_rows(rows) {
  return h(
      'table', {class: 'figures'},
      h('tbody', {},
        rows.map(
            ([label, kurus]) =>
                h('tr', {}, h('th', {text: label}), h('td', {class: 'num'}, money_cell(kurus))))));
}
