// What each kind of order is called and who may write it.
import {can} from '../session.js';

export const ORDER_KINDS = {
  teklif: {tab: 'Teklifler', new_label: 'Yeni teklif', party_kind: 'musteri', perm: 'sale.make'},
  siparis: {
    tab: 'Müşteri siparişleri',
    new_label: 'Yeni müşteri siparişi',
    party_kind: 'musteri',
    perm: 'sale.make'
  },
  tsiparis: {
    tab: 'Tedarikçi siparişleri',
    new_label: 'Yeni tedarikçi siparişi',
    party_kind: 'tedarikci',
    perm: 'purchase.make'
  },
};

export function may_write(type) { return can(ORDER_KINDS[type].perm); }
