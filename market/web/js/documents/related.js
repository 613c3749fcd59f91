// The documents one document leads to: its source (for a return), its returns (for a sale or
// purchase), its order, and the order made from a quote.
import {get, query} from '../api.js';

// A document's returns are not in its record: they are the returns made since its day
// that name it.
async function returns_of(doc) {
  const returns = await get('/api/docs' + query({
                              type: doc.doc_type === 'satis' ? 'satis_iade' : 'alis_iade',
                              date_from: doc.date.slice(0, 10),
                              limit: 3000,
                            }));
  return returns.filter((r) => r.ref_doc_id === doc.id);
}

async function linked(id, relation) {
  const other = await get('/api/docs/' + encodeURIComponent(id));
  return {relation, doc: other};
}

// [{relation, doc}] in the order shown.
export async function related_documents(doc) {
  const out = [];
  if (doc.ref_doc_id) out.push(await linked(doc.ref_doc_id, 'İade edilen belge'));
  if (doc.order_id) {
    out.push(
        await linked(doc.order_id, doc.doc_type === 'teklif' ? 'Tekliften sipariş' : 'Sipariş'));
  }
  if (doc.doc_type === 'satis' || doc.doc_type === 'alis') {
    for (const r of await returns_of(doc)) out.push({relation: 'İadesi', doc: r});
  }
  return out;
}
