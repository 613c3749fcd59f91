// The document list: type, status, date range and party filters beside the search.
import {get, query} from '../api.js';
import {list_view} from '../back/list.js';
import {clear, h} from '../dom.js';
import {fmt_date, fmt_tl} from '../format.js';
import {navigate} from '../router.js';
import {party_field} from '../ui/party_field.js';

import {choice, doc_type_label, DOC_TYPES, ORDER_TYPES, status_badge, STATUSES} from './labels.js';

export function open_document(doc) {
  if (ORDER_TYPES.includes(doc.doc_type))
    navigate('siparisler', doc.doc_type, doc.id);
  else
    navigate('belgeler', doc.id);
}

function date_input(label) { return h('input', {type: 'date', 'aria-label': label}); }

export function list_screen(root) {
  const type = choice('Belge türü', [['', 'Tüm türler'], ...Object.entries(DOC_TYPES)]);
  const status = choice('Durum', [['', 'Tüm durumlar'], ...Object.entries(STATUSES)]);
  const from = date_input('Başlangıç tarihi');
  const to = date_input('Bitiş tarihi');
  const party = party_field({label: 'Cari'});
  const view = list_view({
    columns: [
      {label: 'Tarih', value: (d) => fmt_date(d.date)},
      {label: 'Belge no', value: (d) => d.no},
      {label: 'Tür', value: (d) => doc_type_label(d.doc_type)},
      {label: 'Cari', value: (d) => d.party_name || ''},
      {label: 'Durum', value: (d) => status_badge(d.status)},
      {label: 'Tutar', num: true, value: (d) => fmt_tl(d.total || 0)},
    ],
    load: ({q}) => get('/api/docs' + query({
                         q,
                         type: type.value,
                         status: status.value,
                         date_from: from.value,
                         date_to: to.value,
                         party_id: (party.value() || {}).id,
                       })),
    open: open_document,
    filters: [type, status, from, to, party.element],
    row_class: (d) => (d.status === 'iptal' ? 'inactive' : ''),
    ready: 'documents-ready',
  });
  clear(root, h('h1', {text: 'Belgeler'}), view.element);
}
