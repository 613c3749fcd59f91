// Recording a cheque or note received from or given to a party.
import {h} from '../dom.js';
import {pick_party} from '../till/party_picker.js';
import {field} from '../ui/form.js';

import {BAD_AMOUNT, date_input, money_field, select_input} from './fields.js';
import {once_poster, voucher_form} from './sending.js';

// The form, in the screen rather than a dialog since the party is chosen in one; `saved(item)`
// runs after the server has recorded it.
export function check_form(saved) {
  const post_once = once_poster();
  let party = null;
  const who = h('span', {class: 'muted', text: 'Cari seçilmedi.'});
  const choose = h('button', {type: 'button'}, 'Cari seç');
  choose.addEventListener('click', async () => {
    const picked = await pick_party();
    if (!picked) return;
    party = picked;
    who.textContent = party.name;
  });
  const direction = select_input(
      'direction', [['alinan', 'Alınan (müşteriden)'], ['verilen', 'Verilen (tedarikçiye)']]);
  const kind = select_input('kind', [['cek', 'Çek'], ['senet', 'Senet']]);
  const amount = money_field('Tutar (₺)', {name: 'amount'});
  const due = date_input('due_date');
  const texts = [
    ['serial_no', 'Seri no'], ['bank', 'Banka'], ['branch_name', 'Şube'], ['drawer', 'Keşideci'],
    ['guarantor', 'Kefil'], ['note', 'Not']
  ].map(([name, label]) => [name, label, h('input', {name})]);
  const form = voucher_form({
    head: [h('div', {class: 'row'}, choose, who)],
    fields: [
      field('Yön', direction), field('Tür', kind), amount.node, field('Vade', due),
      ...texts.map(([, label, input]) => field(label, input))
    ],
    read: (message) => {
      const kurus = amount.read();
      if (!party || kurus === null) {
        message.textContent = party ? BAD_AMOUNT : 'Önce cariyi seçin.';
        return null;
      }
      const request = {
        party_id: party.id,
        amount: kurus,
        due_date: due.value,
        direction: direction.value,
        kind: kind.value
      };
      for (const [name, , input] of texts) request[name] = input.value.trim();
      return request;
    },
    send: async (request) => saved(await post_once('/api/checks', request)),
  });
  return h('fieldset', {}, h('legend', {text: 'Yeni çek / senet'}), form);
}
