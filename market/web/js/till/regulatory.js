// Buyer data that the Ministry's rules ask for on plant-protection and fertiliser sales.
// The server decides what is needed; these fields only collect it.
import {h} from '../dom.js';
import {field} from '../ui/form.js';

// Refusal codes of checkout that name missing or wrong buyer data, with the field to fill.
export const BUYER_CODES = {
  tc: 'buyer_tc',
  recete: 'recete_no',
  sms: 'sms_code'
};

const FIELDS = [
  ['buyer_tc', 'Alıcı TC kimlik no', 'numeric'],
  ['cks_no', 'ÇKS no', 'numeric'],
  ['recete_no', 'Reçete no', 'text'],
  ['sms_code', 'SMS doğrulama kodu', 'numeric'],
  ['taahhut_no', 'Taahhüt no', 'text'],
  ['crop', 'Ürün (ekili bitki)', 'text'],
  ['area_dekar', 'Alan (dekar)', 'decimal'],
  ['target_pest', 'Hedef zararlı / hastalık', 'text'],
];

export function buyer_fields(party) {
  const inputs = {};
  const type =
      h('select', {name: 'buyer_type', 'aria-label': 'Alıcı türü'},
        h('option', {value: 'uretici', text: 'Üretici (kullanıcı)'}),
        h('option', {value: 'depo', text: 'Bayi / depo'}));
  const grid = h('div', {class: 'grid'}, field('Alıcı türü', type));
  for (const [key, label, inputmode] of FIELDS) {
    inputs[key] = h('input', {name: key, inputmode});
    grid.append(field(label, inputs[key]));
  }
  if (party) {
    inputs.buyer_tc.value = party.tc_no || '';
    inputs.cks_no.value = party.cks_no || '';
  }
  const element = h('fieldset', {}, h('legend', {text: 'Alıcı bilgileri (BKÜ / GTS)'}), grid);
  return {
    element,
    values() {
      const out = {buyer_type: type.value};
      for (const [key] of FIELDS) {
        const text = inputs[key].value.trim();
        if (!text) continue;
        out[key] = key === 'area_dekar' ? Number(text.replace(',', '.')) || 0 : text;
      }
      return out;
    },
    focus(code) {
      const input = inputs[BUYER_CODES[code]];
      if (!input) return;
      input.closest('.field').classList.add('invalid');
      input.focus();
    },
  };
}
