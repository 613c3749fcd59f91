// Money received from a customer or paid to a supplier outside a sale. A collection may
// name the instalment it settles first; the rest goes to the oldest ones.
import {get, query} from '../api.js';
import {clear, h} from '../dom.js';
import {fmt_date, fmt_tl} from '../format.js';
import {pick_party} from '../till/party_picker.js';
import {notice} from '../ui/dialog.js';
import {field} from '../ui/form.js';

import {account_options, BAD_AMOUNT, date_input, load_accounts, METHODS, money_field, select_input} from './fields.js';
import {once_poster, voucher_form} from './sending.js';

const DIRECTIONS = [['tahsilat', 'Tahsilat (cariden alınan)'], ['odeme', 'Ödeme (cariye verilen)']];

// The party's open instalments as a choice of the one to settle first.
function instalment_choice(instalments) {
  if (!instalments.length) return h('p', {class: 'muted', text: 'Açık taksit yok.'});
  const option = (value, text, checked) =>
      h('label', {class: 'field check'}, h('span', {text}),
        h('input', {type: 'radio', name: 'installment_id', value, checked}));
  return h(
      'fieldset', {}, h('legend', {text: 'Önce kapatılacak taksit'}),
      h('div', {class: 'stack'}, option('', 'Vadesi en eski olandan başla', true),
        instalments.map(
            (i) => option(
                i.id,
                `${i.no}. taksit · vade ${fmt_date(i.due_date)} · kalan ${
                    fmt_tl(i.amount - (i.paid || 0))}`,
                false))));
}

export async function show(root) {
  const accounts = await load_accounts();
  const post_once = once_poster();
  let party = null;
  const who = h('span', {class: 'muted', text: 'Cari seçilmedi.'});
  const choose = h('button', {type: 'button'}, 'Cari seç');
  const direction = select_input('direction', DIRECTIONS);
  const method = select_input('method', METHODS);
  const account = select_input(
      'account_id', [['', 'Yöntemin varsayılan hesabı'], ...account_options(accounts)]);
  const amount = money_field('Tutar (₺)', {name: 'amount'});
  const date = date_input('date');
  const description = h('input', {name: 'description'});
  const instalments = h('div', {});

  const show_party = async () => {
    clear(who, h('strong', {text: party.name}), ' · bakiye ', fmt_tl(party.balance || 0));
    const collecting = direction.value === 'tahsilat';
    const open = collecting ?
        await get('/api/installments' + query({party_id: party.id, open_only: true})) :
        [];
    clear(instalments, collecting ? instalment_choice(open) : null);
  };
  choose.addEventListener('click', async () => {
    const picked = await pick_party();
    if (!picked) return;
    party = picked;
    await show_party();
  });
  direction.addEventListener('change', () => party && show_party());

  const form = voucher_form({
    head: [h('div', {class: 'row'}, choose, who), instalments],
    fields: [
      field('Yön', direction), field('Ödeme şekli', method), field('Hesap', account), amount.node,
      field('Tarih', date, 'Boş: şimdi'), field('Açıklama', description)
    ],
    read: (message) => {
      const kurus = amount.read();
      if (!party || kurus === null) {
        message.textContent = party ? BAD_AMOUNT : 'Önce cariyi seçin.';
        return null;
      }
      const chosen = instalments.querySelector('input[name=installment_id]:checked');
      return {
        party_id: party.id,
        amount: kurus,
        direction: direction.value,
        method: method.value,
        account_id: account.value || undefined,
        date: date.value || undefined,
        description: description.value.trim(),
        installment_id: chosen && chosen.value ? chosen.value : undefined,
      };
    },
    send: async (request) => {
      const reply = await post_once('/api/cash/collect', request);
      const word = request.direction === 'tahsilat' ? 'Tahsilat' : 'Ödeme';
      notice(`${word} kaydedildi. Yeni bakiye: ${fmt_tl(reply.balance)}`);
      party = {...party, balance: reply.balance};
      amount.input.value = '';
      description.value = '';
      await show_party();
    },
  });
  clear(root, form);
  choose.focus();
}
