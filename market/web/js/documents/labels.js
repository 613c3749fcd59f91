// The shop's words for document types, statuses, stock movements and refund methods.
import {h} from '../dom.js';

export const DOC_TYPES = {
  satis: 'Satış',
  alis: 'Alış (mal kabul)',
  satis_iade: 'Satış iadesi',
  alis_iade: 'Alış iadesi',
  teklif: 'Teklif',
  siparis: 'Müşteri siparişi',
  tsiparis: 'Tedarikçi siparişi',
  deaktivasyon: 'Fire / imha belgesi',
};

export const ORDER_TYPES = ['teklif', 'siparis', 'tsiparis'];

export const STATUSES = {
  tamam: 'Tamam',
  iptal: 'İptal',
  acik: 'Açık',
  onaylandi: 'Onaylandı',
  kismi: 'Kısmi teslim',
  reddedildi: 'Reddedildi',
  donustu: 'Dönüştü',
};

export const COUNT_STATUSES = {
  acik: 'Açık',
  uygulandi: 'Uygulandı'
};

export const MOVE_KINDS = {
  satis: 'Satış',
  alis: 'Alış',
  satis_iade: 'Satış iadesi',
  alis_iade: 'Alış iadesi',
  acilis: 'Açılış stoğu',
  duzeltme: 'Düzeltme',
  fire: 'Fire',
  imha: 'İmha',
  transfer: 'Transfer',
  sayim: 'Sayım farkı',
};

export const REFUND_METHODS = [
  ['nakit', 'Nakit'], ['kart', 'Kredi kartı'], ['havale', 'Havale/EFT'], ['cari', 'Cari hesaba']
];

export function doc_type_label(type) { return DOC_TYPES[type] || type; }

export function status_badge(status) {
  const bad = status === 'iptal' || status === 'reddedildi';
  return h('span', {class: 'badge' + (bad ? ' bad' : ''), text: STATUSES[status] || status});
}

// A select of [value, label] pairs; the first pair is the initial choice.
export function choice(label, pairs, value = pairs[0][0]) {
  const select =
      h('select', {'aria-label': label}, pairs.map(([v, text]) => h('option', {value: v, text})));
  select.value = value;
  return select;
}
