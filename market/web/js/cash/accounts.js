// Cash, card and bank accounts with their balances, and their movements filtered by
// account and dates.
import {get, query} from '../api.js';
import {clear, h} from '../dom.js';
import {fmt_date} from '../format.js';
import {error_line, field} from '../ui/form.js';

import {ACCOUNT_KINDS, account_options, date_input, load_accounts, select_input} from './fields.js';
import {data_table, money_cell} from './layout.js';
import {answer_or_refusal} from './sending.js';

const MOVE_KINDS = {
  satis: 'Satış',
  alis: 'Alış',
  iade: 'İade',
  tahsilat: 'Tahsilat',
  odeme: 'Ödeme',
  gelir: 'Gelir',
  gider: 'Gider',
  virman: 'Virman',
  cek_tahsil: 'Çek tahsili',
};

function accounts_table(accounts, choose) {
  const rows = accounts.map(
      (a) =>
          h('tr', {class: 'clickable', onclick: () => choose(a.id)}, h('td', {text: a.name}),
            h('td', {text: ACCOUNT_KINDS[a.kind] || a.kind}),
            h('td', {class: 'num'}, money_cell(a.balance || 0))));
  return h(
      'table', {'aria-label': 'Hesaplar'},
      h('thead', {},
        h('tr', {}, h('th', {text: 'Hesap'}), h('th', {text: 'Tür'}),
          h('th', {class: 'num', text: 'Bakiye'}))),
      h('tbody', {}, rows));
}

export async function show(root) {
  const accounts = await load_accounts();
  const names = Object.fromEntries(accounts.map((a) => [a.id, a.name]));
  const account = select_input('account_id', [['', 'Tüm hesaplar'], ...account_options(accounts)]);
  const from = date_input('date_from');
  const to = date_input('date_to');
  const message = error_line();
  const moves = h('div', {});
  const refresh = async () => {
    const rows = await answer_or_refusal(message, () => get('/api/cash/moves' + query({
                                                              account_id: account.value,
                                                              date_from: from.value,
                                                              date_to: to.value,
                                                              limit: 500
                                                            })));
    if (!rows) return;
    clear(
        moves,
        data_table(
            [
              {label: 'Tarih', value: (m) => fmt_date(m.date)},
              {label: 'Hesap', value: (m) => names[m.account_id] || '?'},
              {label: 'Tür', value: (m) => MOVE_KINDS[m.kind] || m.kind},
              {label: 'Yöntem', value: (m) => m.method || ''},
              {label: 'Açıklama', value: (m) => m.description || ''},
              {label: 'Tutar', num: true, value: (m) => money_cell(m.amount)},
            ],
            rows, {empty: 'Bu süzgeçle hareket yok.'}));
  };
  const choose = (id) => {
    account.value = id;
    refresh();
  };
  for (const input of [account, from, to]) input.addEventListener('change', refresh);
  clear(
      root, accounts_table(accounts, choose), h('h2', {text: 'Hareketler'}),
      h('div', {class: 'grid'}, field('Hesap', account), field('Başlangıç', from),
        field('Bitiş', to)),
      message, moves);
  await refresh();
  performance.mark('accounts-ready');
}
