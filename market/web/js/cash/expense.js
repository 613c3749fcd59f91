// Income and expense vouchers of an account, by heading.
import {get} from '../api.js';
import {clear, h} from '../dom.js';
import {fmt_tl} from '../format.js';
import {notice} from '../ui/dialog.js';
import {field} from '../ui/form.js';

import {account_options, BAD_AMOUNT, date_input, drawer_id, load_accounts, METHODS, money_field, select_input} from './fields.js';
import {once_poster, voucher_form} from './sending.js';

const DIRECTIONS = [['gider', 'Gider'], ['gelir', 'Gelir']];

export async function show(root) {
  const [accounts, categories] =
      await Promise.all([load_accounts(), get('/api/m/expense_categories')]);
  const post_once = once_poster();
  const direction = select_input('direction', DIRECTIONS);
  const category = h('select', {name: 'category_id'});
  const fill_categories = () => clear(
      category, h('option', {value: '', text: '(başlıksız)'}),
      categories.filter((c) => (c.direction || 'gider') === direction.value)
          .map((c) => h('option', {value: c.id, text: c.name})));
  direction.addEventListener('change', fill_categories);
  fill_categories();
  const account = select_input('account_id', account_options(accounts), drawer_id(accounts));
  const method = select_input('method', METHODS);
  const amount = money_field('Tutar (₺)', {name: 'amount'});
  const date = date_input('date');
  const description = h('input', {name: 'description'});
  clear(root, voucher_form({
          fields: [
            field('Yön', direction), field('Başlık', category), field('Hesap', account),
            field('Ödeme şekli', method), amount.node, field('Tarih', date, 'Boş: şimdi'),
            field('Açıklama', description)
          ],
          read: (message) => {
            const kurus = amount.read();
            if (kurus === null) {
              message.textContent = BAD_AMOUNT;
              return null;
            }
            return {
              account_id: account.value,
              amount: kurus,
              category_id: category.value || undefined,
              direction: direction.value,
              method: method.value,
              date: date.value || undefined,
              description: description.value.trim(),
            };
          },
          send: async (request) => {
            await post_once('/api/cash/expense', request);
            notice(`${request.direction === 'gelir' ? 'Gelir' : 'Gider'} kaydedildi: ${
                fmt_tl(request.amount)}`);
            amount.input.value = '';
            description.value = '';
          },
        }));
}
