// Quotes, customer orders and supplier orders: a list per kind with its status filter, the
// order form, and one order with its status, conversion and delivery.
import {get, query} from '../api.js';
import {show_load_failure} from '../back/editor.js';
import {list_view} from '../back/list.js';
import {choice, status_badge, STATUSES} from '../documents/labels.js';
import {clear, h} from '../dom.js';
import {fmt_date, fmt_tl} from '../format.js';
import {navigate} from '../router.js';

import {order_detail} from './detail.js';
import {order_editor} from './editor.js';
import {may_write, ORDER_KINDS} from './kinds.js';

const STATUS_FILTER = [
  ['', 'Tüm durumlar'], ['acik', 'Bekleyenler (açık, onaylı, kısmi)'],
  ...Object.entries(STATUSES).filter(([key]) => key !== 'acik')
];

function list_screen(root, type) {
  const status = choice('Durum', STATUS_FILTER);
  const tabs =
      h('div', {class: 'tabs'},
        Object.entries(ORDER_KINDS)
            .filter(([key]) => key !== 'tsiparis' || may_write(key))
            .map(
                ([key, kind]) =>
                    h('button', {
                      type: 'button',
                      class: key === type ? 'active' : '',
                      onclick: () => navigate('siparisler', key)
                    },
                      kind.tab)));
  const view = list_view({
    columns: [
      {label: 'Tarih', value: (d) => fmt_date(d.date)},
      {label: 'Belge no', value: (d) => d.no},
      {label: 'Cari', value: (d) => d.party_name || ''},
      {
        label: type === 'teklif' ? 'Geçerlilik' : 'Vade',
        value: (d) => fmt_date(d.valid_until || d.due_date)
      },
      {label: 'Durum', value: (d) => status_badge(d.status)},
      {label: 'Tutar', num: true, value: (d) => fmt_tl(d.total || 0)},
    ],
    load: ({q}) => get('/api/orders' + query({type, status: status.value, q})),
    open: (d) => navigate('siparisler', type, d.id),
    ready: 'orders-ready',
    filters: [status],
    actions: may_write(type) ?
        [h('button',
           {type: 'button', class: 'primary', onclick: () => navigate('siparisler', type, 'yeni')},
           ORDER_KINDS[type].new_label)] :
        [],
  });
  clear(
      root, h('div', {class: 'row'}, h('h1', {class: 'spacer', text: 'Siparişler'}), tabs),
      view.element);
}

export function mount(root, [type = 'teklif', id, action]) {
  if (!ORDER_KINDS[type]) type = 'teklif';
  if (!id) return list_screen(root, type);
  const shown = id === 'yeni' ?
      order_editor(root, type, null) :
      action === 'duzenle' ?
      get('/api/orders/' + encodeURIComponent(id)).then((o) => order_editor(root, type, o)) :
      order_detail(root, type, id);
  shown.catch((error) => show_load_failure(root, error));
  return undefined;
}
