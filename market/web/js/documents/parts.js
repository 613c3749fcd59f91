// The parts of a document's page: lines with their lots, sums, payments, instalments, the
// Ministry data and the related documents.
import {h} from '../dom.js';
import {fmt_date, fmt_pct, fmt_qty, fmt_tl} from '../format.js';
import {method_label} from '../till/payment.js';

import {doc_type_label, status_badge} from './labels.js';
import {open_document} from './list.js';

// `headings` as [text, numeric].
export function table_head(headings) {
  return h(
      'thead', {},
      h('tr', {}, headings.map(([text, num]) => h('th', {class: num ? 'num' : '', text}))));
}

export function table(headings, rows, attributes = {}) {
  return h('table', attributes, table_head(headings), h('tbody', {}, rows));
}

function cells(values) {
  return values.map(([text, num]) => h('td', {class: num ? 'num' : '', text}));
}

function section(legend, ...content) {
  return h('fieldset', {}, h('legend', {text: legend}), ...content);
}

export function lines_part(doc) {
  return section(
      'Satırlar',
      table(
          [
            ['Ürün'], ['Parti'], ['SKT'], ['Miktar', true], ['Birim fiyat', true],
            ['İndirim', true], ['KDV', true], ['Tutar', true]
          ],
          doc.lines.map(
              (line) => h('tr', {}, cells([
                            [line.name], [line.lot || ''], [fmt_date(line.skt)],
                            [fmt_qty(line.qty) + ' ' + line.unit, true], [fmt_tl(line.price), true],
                            [line.discount_pct ? '%' + fmt_pct(line.discount_pct) : '', true],
                            [fmt_tl(line.kdv), true], [fmt_tl(line.total), true]
                          ]))),
          {'data-testid': 'doc-lines'}));
}

export function sums_part(doc) {
  const pairs = [
    ['Ara toplam', doc.gross], ['İndirim', doc.discount], ['KDV', doc.kdv], ['Toplam', doc.total],
    ['Ödenen', doc.paid], ['Açık hesaba', doc.credit]
  ].filter(([label, value]) => value || label === 'Toplam');
  if (doc.party_balance !== undefined) pairs.push(['Cari bakiye (şimdi)', doc.party_balance]);
  return h(
      'div', {class: 'pay-summary doc-sums'},
      pairs.map(
          ([
            label, value
          ]) => [h('span', {text: label}), h('span', {class: 'num', text: fmt_tl(value || 0)})]));
}

export function payments_part(doc) {
  if (!doc.payments.length && !doc.installments.length) return null;
  return section(
      'Ödemeler',
      doc.payments.length ?
          table(
              [['Tarih'], ['Yöntem'], ['Açıklama'], ['Tutar', true]],
              doc.payments.map((p) => h('tr', {}, cells([
                                          [fmt_date(p.date)], [method_label(p.method)],
                                          [p.description || ''], [fmt_tl(p.amount), true]
                                        ])))) :
          null,
      doc.installments.length ?
          table(
              [['Taksit'], ['Vade'], ['Tutar', true], ['Ödenen', true]],
              doc.installments.map((i) => h('tr', {}, cells([
                                              [i.no + '. taksit'], [fmt_date(i.due_date)],
                                              [fmt_tl(i.amount), true], [fmt_tl(i.paid || 0), true]
                                            ])))) :
          null);
}

const REGULATORY = [
  ['buyer_tc', 'Alıcı TC kimlik no'], ['cks_no', 'ÇKS no'], ['recete_no', 'Reçete no'],
  ['taahhut_no', 'Taahhüt no'], ['crop', 'Ürün (ekili bitki)'], ['area_dekar', 'Alan (dekar)'],
  ['target_pest', 'Hedef zararlı / hastalık'], ['bku_ref', 'BKÜ bildirim no'],
  ['gts_ref', 'GTS bildirim no']
];
const REPORT_STATES = {
  bekliyor: 'Bildirim bekliyor',
  bildirildi: 'Bildirildi',
  iptal_bekliyor: 'İptal bildirimi bekliyor'
};

export function regulatory_part(doc) {
  const rows = REGULATORY.filter(([key]) => doc[key]).map(([key, label]) => [label, doc[key]]);
  for (const [key, label] of [['bku_status', 'BKÜ'], ['gts_status', 'GTS']]) {
    if (doc[key] && doc[key] !== 'yok') rows.push([label, REPORT_STATES[doc[key]] || doc[key]]);
  }
  if (!rows.length) return null;
  return section(
      'Bakanlık bildirimi (BKÜ / GTS)',
      h('dl', {class: 'facts'},
        rows.map(([label, value]) => [h('dt', {text: label}), h('dd', {text: value})])));
}

export function related_part(related) {
  if (!related.length) return null;
  return section(
      'İlgili belgeler',
      table(
          [['İlişki'], ['Belge no'], ['Tür'], ['Tarih'], ['Durum'], ['Tutar', true]],
          related.map(
              ({relation, doc}) =>
                  h('tr', {class: 'clickable', onclick: () => open_document(doc)},
                    h('td', {text: relation}),
                    h('td', {}, h('button', {type: 'button', class: 'link', text: doc.no})),
                    cells([[doc_type_label(doc.doc_type)], [fmt_date(doc.date)]]),
                    h('td', {}, doc.status ? status_badge(doc.status) : null),
                    cells([[fmt_tl(doc.total || 0), true]])))));
}
