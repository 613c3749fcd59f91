// Choosing a product by a part of its name when a typed text is no code.
import {get, query} from '../api.js';
import {h} from '../dom.js';
import {fmt_qty} from '../format.js';

import {show_dialog} from './dialog.js';

// Resolves with the product, null when none matches, undefined when the person gave up.
export async function pick_product(text) {
  const found = await get('/api/m/products' + query({q: text, limit: 20}));
  if (found.length < 2) return found[0] || null;
  const choose = (close, product) => h(
      'tr', {},
      h('td', {},
        h('button', {type: 'button', class: 'link', onclick: () => close(product)}, product.name)),
      h('td', {class: 'muted', text: product.barcode || product.code || ''}),
      h('td', {class: 'num', text: fmt_qty(product.stock || 0) + ' ' + product.unit}));
  return show_dialog(
      'Ürün seç',
      (close) =>
          h('div', {class: 'stack'},
            h('div', {class: 'picker-list'},
              h('table', {}, h('tbody', {}, found.map((p) => choose(close, p))))),
            h('div', {class: 'actions'},
              h('button', {type: 'button', onclick: () => close(undefined)}, 'Vazgeç'))),
      {wide: true});
}
