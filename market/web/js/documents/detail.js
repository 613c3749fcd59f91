// One document as the server recorded it, with the return and the cancellation its
// permissions allow.
import {get} from '../api.js';
import {clear, h} from '../dom.js';
import {fmt_date} from '../format.js';
import {navigate} from '../router.js';
import {can} from '../session.js';
import {notice} from '../ui/dialog.js';

import {doc_type_label, status_badge} from './labels.js';
import {lines_part, payments_part, regulatory_part, related_part, sums_part} from './parts.js';
import {related_documents} from './related.js';
import {ask_cancel, ask_return} from './undo.js';

const PURCHASE_SIDE = ['alis', 'alis_iade', 'tsiparis'];

// Undoing a document needs the right to cancel sales; a purchase-side one also the right to buy.
export function may_undo(doc) {
  return can('sale.cancel') && (!PURCHASE_SIDE.includes(doc.doc_type) || can('purchase.make'));
}

function facts(doc) {
  const rows = [
    ['Tarih', fmt_date(doc.date)], ['Cari', doc.party_name], ['Kullanıcı', doc.user_name],
    ['Tedarikçi belge no', doc.supplier_doc_no], ['Vade', fmt_date(doc.due_date)],
    ['Döviz', doc.fx_code ? `${doc.fx_code} · kur ${doc.fx_rate}` : ''], ['Not', doc.note]
  ].filter(([, value]) => value);
  return h(
      'dl', {class: 'facts'},
      rows.map(([label, value]) => [h('dt', {text: label}), h('dd', {text: value})]));
}

function actions(doc) {
  if (doc.status === 'iptal' || !may_undo(doc)) return null;
  const returnable = doc.doc_type === 'satis' || doc.doc_type === 'alis';
  const after = (done, text) => {
    if (!done) return;
    notice(text + done.no);
    navigate('belgeler', done.id);
  };
  return h(
      'div', {class: 'actions'},
      returnable ? h('button', {
        type: 'button',
        onclick: async () => after(await ask_return(doc), 'İade kaydedildi: ')
      },
                     'İade al') :
                   null,
      h('button', {
        type: 'button',
        class: 'danger',
        onclick: async () => after(await ask_cancel(doc), 'Belge iptal edildi: ')
      },
        'İptal et'));
}

export async function detail_screen(root, id) {
  const doc = await get('/api/docs/' + encodeURIComponent(id));
  const related = await related_documents(doc);
  clear(
      root,
      h('div', {class: 'stack'},
        h('div', {class: 'row'},
          h('h1', {class: 'spacer', text: `${doc_type_label(doc.doc_type)} ${doc.no}`}),
          status_badge(doc.status),
          h('button', {type: 'button', onclick: () => navigate('belgeler')}, '← Belge listesi')),
        facts(doc), lines_part(doc), sums_part(doc), payments_part(doc), regulatory_part(doc),
        related_part(related), actions(doc)));
  performance.mark('document-ready');
}
