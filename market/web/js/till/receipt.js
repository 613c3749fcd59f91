// The summary of a finished sale, from the document the server recorded.
import {h} from '../dom.js';
import {fmt_date, fmt_qty, fmt_tl} from '../format.js';
import {show_dialog} from '../ui/dialog.js';

import {method_label} from './payment.js';

function row(label, value, attributes = {}) {
  return [h('span', {text: label}), h('span', {class: 'num', ...attributes, text: value})];
}

// The change is the sale's negative cash movement.
export function change_of(doc) {
  return (doc.payments || []).filter((p) => p.amount < 0).reduce((sum, p) => sum - p.amount, 0);
}

// `devices`: the after_sale part of the sale, or null.
export function show_receipt(doc, devices = null) {
  return show_dialog('Satış tamamlandı', (close) => {
    const change = change_of(doc);
    const campaigns = Array.isArray(doc.campaigns) ? doc.campaigns.join(', ') : doc.campaigns || '';
    const done =
        h('button', {type: 'button', class: 'primary', autofocus: true, onclick: () => close(true)},
          'Yeni satış', h('kbd', {text: 'Enter'}));
    const element = h(
        'div', {class: 'stack receipt'},
        h('p', {class: 'muted'}, h('strong', {'data-testid': 'doc-no', text: doc.no}), ' · ',
          fmt_date(doc.date), ' · ', doc.party_name),
        h('table', {},
          h('tbody', {},
            (doc.lines || [])
                .map(
                    (line) => h(
                        'tr', {}, h('td', {text: line.name}), h('td', {
                          class: 'num',
                          text: `${fmt_qty(line.qty)} ${line.unit} × ${fmt_tl(line.price)}`
                        }),
                        h('td', {class: 'num', text: fmt_tl(line.total)}))))),
        h('div', {class: 'pay-summary'}, doc.discount ? row('İndirim', fmt_tl(doc.discount)) : null,
          campaigns ? row('Kampanya', campaigns) : null, row('KDV', fmt_tl(doc.kdv)),
          row('Toplam', fmt_tl(doc.total), {'data-testid': 'doc-total', class: 'num big'}),
          (doc.payments || [])
              .filter((p) => p.amount > 0)
              .map((p) => row(method_label(p.method), fmt_tl(p.amount))),
          doc.credit ? row('Veresiye', fmt_tl(doc.credit)) : null,
          (doc.installments || []).length > 1 ?
              doc.installments.map(
                  (i) => row(`${i.no}. taksit · ${fmt_date(i.due_date)}`, fmt_tl(i.amount))) :
              null,
          doc.party_balance !== undefined && doc.party_balance !== null ?
              row('Cari bakiye', fmt_tl(doc.party_balance)) :
              null),
        change ?
            h('p', {class: 'change'},
              'Para üstü: ', h('span', {'data-testid': 'receipt-change', text: fmt_tl(change)})) :
            null,
        devices ? devices.element : null,
        h('div', {class: 'actions'}, devices ? devices.print_button : null, done));
    element.addEventListener('keydown', (event) => {
      if (!devices || event.key.toLocaleLowerCase('tr-TR') !== 'p') return;
      event.preventDefault();
      devices.print();
    });
    return element;
  }, {wide: true});
}
