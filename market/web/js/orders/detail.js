// One quote or order: its lines with what has been delivered, the deliveries, its status,
// and turning a quote into an order or delivering an order.
import {get, post} from '../api.js';
import {choice, doc_type_label, status_badge, STATUSES} from '../documents/labels.js';
import {related_part, sums_part, table} from '../documents/parts.js';
import {clear, h} from '../dom.js';
import {fmt_date, fmt_qty, fmt_tl} from '../format.js';
import {navigate} from '../router.js';
import {can} from '../session.js';
import {notice} from '../ui/dialog.js';
import {error_line, run_guarded} from '../ui/form.js';
import {poster} from '../ui/retry_key.js';

import {deliver_by_sale} from './deliver_sale.js';
import {may_write} from './kinds.js';

const send = poster();

function lines_part(order) {
  return table(
      [
        ['Ürün'], ['Miktar', true], ['Teslim edilen', true], ['Kalan', true], ['Birim fiyat', true],
        ['Tutar', true]
      ],
      order.lines.map(
          (l) =>
              h('tr', {}, h('td', {text: l.name}),
                h('td', {class: 'num', text: fmt_qty(l.qty) + ' ' + l.unit}),
                h('td', {class: 'num', text: fmt_qty(l.delivered || 0)}),
                h('td', {class: 'num', text: fmt_qty(l.open)}),
                h('td', {class: 'num', text: fmt_tl(l.price)}),
                h('td', {class: 'num', text: fmt_tl(l.total)}))),
      {'data-testid': 'order-lines'});
}

function facts(order) {
  const rows = [
    ['Tarih', fmt_date(order.date)], ['Cari', order.party_name],
    ['Geçerlilik', fmt_date(order.valid_until)], ['Vade / teslim', fmt_date(order.due_date)],
    ['Not', order.note]
  ].filter(([, v]) => v);
  return h(
      'dl', {class: 'facts'},
      rows.map(([label, value]) => [h('dt', {text: label}), h('dd', {text: value})]));
}

function action_bar(order, type, message, reload) {
  if (!may_write(type)) return null;
  const path = '/api/orders/' + encodeURIComponent(order.id);
  const button = (label, fn, attributes = {}) => {
    const b = h('button', {type: 'button', ...attributes}, label);
    b.addEventListener('click', () => run_guarded(b, message, fn));
    return b;
  };
  const status =
      choice('Yeni durum', Object.entries(STATUSES).filter(([k]) => k !== 'tamam'), order.status);
  const open = order.lines.some((l) => l.open > 0);
  const editable =
      ['acik', 'onaylandi'].includes(order.status) && !order.lines.some((l) => l.delivered > 0);
  return h(
      'div', {class: 'actions'}, status,
      button(
          'Durumu değiştir',
          async () => {
            await send(path + '/status', {status: status.value});
            notice('Durum: ' + STATUSES[status.value]);
            reload();
          }),
      editable ? button('Düzenle', () => navigate('siparisler', type, order.id, 'duzenle')) : null,
      type === 'teklif' ? button(
                              'Siparişe çevir',
                              async () => {
                                const made = await send(path + '/to-order', {});
                                notice('Sipariş oluşturuldu: ' + made.no);
                                navigate('siparisler', 'siparis', made.id);
                              },
                              {class: 'primary'}) :
                          null,
      type === 'siparis' && open ? button(
                                       'Satışla teslim et',
                                       async () => {
                                         if (await deliver_by_sale(order)) reload();
                                       },
                                       {class: 'primary'}) :
                                   null,
      type === 'tsiparis' && open && can('purchase.make') ?
          button('Mal kabul', () => navigate('mal-kabul', order.id), {class: 'primary'}) :
          null);
}

export async function order_detail(root, type, id) {
  const order = await get('/api/orders/' + encodeURIComponent(id));
  // A converted quote names the order it became, so it is among the order's related documents.
  const related = order.related.map(
      (doc) => ({relation: doc.doc_type === 'teklif' ? 'Kaynak teklif' : 'Teslimat', doc}));
  if (order.order_id)
    related.unshift({
      relation: 'Tekliften sipariş',
      doc: await get('/api/orders/' + encodeURIComponent(order.order_id))
    });
  const message = error_line();
  clear(
      root,
      h('div', {class: 'stack'},
        h('div', {class: 'row'},
          h('h1', {class: 'spacer', text: `${doc_type_label(type)} ${order.no}`}),
          status_badge(order.status),
          h('button', {type: 'button', onclick: () => navigate('siparisler', type)}, '← Liste')),
        facts(order), lines_part(order), sums_part(order), related_part(related), message,
        action_bar(order, type, message, () => order_detail(root, type, id))));
}
