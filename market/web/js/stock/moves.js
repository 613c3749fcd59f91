// Stock movements, newest first, filtered by product, kind and date range.
import {get, query} from '../api.js';
import {list_view} from '../back/list.js';
import {choice, MOVE_KINDS} from '../documents/labels.js';
import {clear, h} from '../dom.js';
import {fmt_date, fmt_qty, fmt_tl} from '../format.js';
import {can} from '../session.js';
import {warehouse_select} from '../ui/warehouse_select.js';

import {product_choice} from './product_choice.js';

function columns(warehouses) {
  return [
    {label: 'Tarih', value: (m) => fmt_date(m.date)},
    {label: 'Ürün', value: (m) => m.product_name},
    {label: 'Hareket', value: (m) => MOVE_KINDS[m.kind] || m.kind},
    {label: 'Miktar', num: true, value: (m) => fmt_qty(m.qty)},
    {label: 'Parti', value: (m) => m.lot || ''},
    {label: 'SKT', value: (m) => fmt_date(m.skt)},
    {label: 'Depo', value: (m) => warehouses.name(m.warehouse_id)},
    can('price.view_cost') ? {
      label: 'Birim maliyet',
      num: true,
      value: (m) => (m.unit_cost === null ? '' : fmt_tl(m.unit_cost))
    } :
                             null,
    {label: 'Not', value: (m) => m.note || ''},
    {label: 'Kullanıcı', value: (m) => m.user_name || ''},
  ].filter(Boolean);
}

export async function moves_tab(area) {
  const warehouses = await warehouse_select();
  const kind = choice('Hareket türü', [['', 'Tüm hareketler'], ...Object.entries(MOVE_KINDS)]);
  const from = h('input', {type: 'date', 'aria-label': 'Başlangıç tarihi'});
  const to = h('input', {type: 'date', 'aria-label': 'Bitiş tarihi'});
  const product = product_choice({label: 'Ürün filtresi', on_change: () => view.refresh()});
  const all =
      h('button', {
        type: 'button',
        onclick: () => {
          product.clear();
          view.refresh();
        }
      },
        'Tüm ürünler');
  const view = list_view({
    columns: columns(warehouses),
    load: () => get('/api/stock/moves' + query({
                      product_id: product.value() ? product.value().product.id : '',
                      kind: kind.value,
                      date_from: from.value,
                      date_to: to.value
                    })),
    filters: [kind, from, to],
    actions: [all],
    searchable: false,
    table_attributes: {'data-testid': 'moves'},
    row_class: (m) => (m.qty < 0 ? 'outgoing' : ''),
    ready: 'stock-moves-ready',
  });
  clear(area, product.element, view.element);
}
