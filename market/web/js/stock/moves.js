// Stock movements, newest first, filtered by product, kind and date range.
import {get, query} from '../api.js';
import {choice, MOVE_KINDS} from '../documents/labels.js';
import {table_head} from '../documents/parts.js';
import {clear, h} from '../dom.js';
import {fmt_date, fmt_qty, fmt_tl} from '../format.js';
import {can} from '../session.js';
import {warehouse_select} from '../ui/warehouse_select.js';

import {product_choice} from './product_choice.js';

export async function moves_tab(area) {
  const warehouses = await warehouse_select();
  const kind = choice('Hareket türü', [['', 'Tüm hareketler'], ...Object.entries(MOVE_KINDS)]);
  const from = h('input', {type: 'date', 'aria-label': 'Başlangıç tarihi'});
  const to = h('input', {type: 'date', 'aria-label': 'Bitiş tarihi'});
  const costs = can('price.view_cost');
  const body = h('tbody');
  const message = h('p', {class: 'error', role: 'alert'});
  const refresh = async () => {
    message.textContent = '';
    const chosen = product.value();
    let moves;
    try {
      moves = await get('/api/stock/moves' + query({
                          product_id: chosen ? chosen.product.id : '',
                          kind: kind.value,
                          date_from: from.value,
                          date_to: to.value
                        }));
    } catch (error) {
      if (error.name !== 'ApiError') throw error;
      message.textContent = error.detail;
      return;
    }
    clear(
        body,
        moves.length ?
            moves.map(
                (m) =>
                    h('tr', {}, h('td', {text: fmt_date(m.date)}), h('td', {text: m.product_name}),
                      h('td', {text: MOVE_KINDS[m.kind] || m.kind}),
                      h('td', {class: 'num ' + (m.qty < 0 ? 'bad' : ''), text: fmt_qty(m.qty)}),
                      h('td', {text: m.lot || ''}), h('td', {text: fmt_date(m.skt)}),
                      h('td', {text: warehouses.name(m.warehouse_id)}),
                      costs ?
                          h('td',
                            {class: 'num', text: m.unit_cost === null ? '' : fmt_tl(m.unit_cost)}) :
                          null,
                      h('td', {text: m.note || ''}), h('td', {text: m.user_name || ''}))) :
            h('tr', {}, h('td', {colspan: '10', class: 'muted', text: 'Hareket yok.'})));
  };
  const product = product_choice({label: 'Ürün filtresi', on_change: refresh});
  for (const input of [kind, from, to]) input.addEventListener('change', refresh);
  const all =
      h('button', {
        type: 'button',
        onclick: () => {
          product.clear();
          refresh();
        }
      },
        'Tüm ürünler');
  clear(
      area, h('div', {class: 'toolbar'}, kind, from, to, all), product.element, message,
      h('table', {'data-testid': 'moves'}, table_head([
          ['Tarih'], ['Ürün'], ['Hareket'], ['Miktar', true], ['Parti'], ['SKT'], ['Depo'],
          ...(costs ? [['Birim maliyet', true]] : []), ['Not'], ['Kullanıcı']
        ]),
        body));
  await refresh();
}
