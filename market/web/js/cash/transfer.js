// Money moved between two accounts; the fee is what the bank keeps of it.
import {clear, h} from '../dom.js';
import {fmt_tl} from '../format.js';
import {notice} from '../ui/dialog.js';
import {field} from '../ui/form.js';

import {account_options, BAD_AMOUNT, date_input, drawer_id, load_accounts, money_field, select_input} from './fields.js';
import {once_poster, voucher_form} from './sending.js';

export async function show(root) {
  const accounts = await load_accounts();
  const post_once = once_poster();
  const options = account_options(accounts);
  const from = select_input('from_id', options, drawer_id(accounts));
  const to = select_input('to_id', options, (options.find(([id]) => id !== from.value) || [''])[0]);
  const amount = money_field('Tutar (₺)', {name: 'amount'});
  const fee = money_field('Masraf (₺)', {name: 'fee', positive: false, hint: 'Bankanın kestiği'});
  const date = date_input('date');
  const description = h('input', {name: 'description'});
  clear(root, voucher_form({
          fields: [
            field('Kaynak hesap', from), field('Hedef hesap', to), amount.node, fee.node,
            field('Tarih', date, 'Boş: şimdi'), field('Açıklama', description)
          ],
          read: (message) => {
            const kurus = amount.read();
            const cost = fee.read();
            if (kurus === null || cost === null) {
              message.textContent = BAD_AMOUNT;
              return null;
            }
            return {
              from_id: from.value,
              to_id: to.value,
              amount: kurus,
              fee: cost,
              date: date.value || undefined,
              description: description.value.trim(),
            };
          },
          send: async (request) => {
            await post_once('/api/cash/transfer', request);
            notice('Virman kaydedildi: ' + fmt_tl(request.amount));
            amount.input.value = '';
            fee.input.value = '';
            description.value = '';
          },
        }));
}
