// The shop's details printed at the head and foot of receipts, and the sale rules of the
// branch.
import {record_form} from '../back/form.js';

const SHOP_FIELDS = [
  {key: 'name', label: 'Şube adı'},
  {key: 'phone', label: 'Telefon', inputmode: 'tel'},
  {key: 'bayi_izin_no', label: 'Bayi izin no'},
  {key: 'address', label: 'Adres (fişte ilk iki satırı)', type: 'textarea', wide: true},
  {key: 'receipt_footer', label: 'Fiş alt yazısı', type: 'textarea', wide: true},
];

const RULES = [
  {key: 'eksi_stok', label: 'Stok eksiye düşebilir', type: 'check'},
  {key: 'satis_barkod_zorunlu', label: 'Satışta ürünler okutulmalı', type: 'check'},
  {key: 'barkod_zorunlu', label: 'Her üründe barkod zorunlu', type: 'check'},
  {key: 'tc_zorunlu', label: 'Cari satışta alıcı TC zorunlu', type: 'check'},
  {key: 'mevzuat_kayit_zorunlu', label: 'Bakanlık kaydı zorunlu (BKÜ, GTS)', type: 'check'},
  {
    key: 'vade_farki_aylik',
    label: 'Aylık vade farkı (%)',
    type: 'pct',
    hint: 'Tahsilatta oran girilmezse kullanılır.'
  },
  {key: 'skt_uyari_gun', label: 'SKT uyarısı (kaç gün önce)', type: 'int'},
];

// What a branch reads when a rule was never stored.
const RULE_DEFAULTS = {
  barkod_zorunlu: true,
  vade_farki_aylik: 3
};

export function shop_section(branch) {
  const form = record_form(SHOP_FIELDS, branch, true);
  return {legend: 'Dükkan ve fiş yazıları', nodes: form.nodes, read: () => form.read()};
}

export function rules_section(settings) {
  const form = record_form(RULES, {...RULE_DEFAULTS, ...settings}, true);
  return {
    legend: 'Satış ve tahsilat kuralları',
    nodes: form.nodes,
    read() {
      const values = form.read();
      return values && {settings: values};
    },
  };
}
