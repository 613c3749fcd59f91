// Instalments of every party by due date, the open ones or all.
import {get, query} from '../api.js';
import {clear, h} from '../dom.js';
import {fmt_date, fmt_tl} from '../format.js';
import {error_line} from '../ui/form.js';

import {data_table, today} from './layout.js';
import {answer_or_refusal} from './sending.js';

function remaining(i) { return i.amount - (i.paid || 0); }

export async function show(root) {
  const open_only = h('input', {type: 'checkbox', name: 'open_only', checked: true});
  const message = error_line();
  const list = h('div', {});
  const day = today();
  const refresh = async () => {
    const rows = await answer_or_refusal(
        message, () => get('/api/installments' + query({open_only: open_only.checked})));
    if (!rows) return;
    clear(
        list,
        data_table(
            [
              {
                label: 'Vade',
                value: (i) => h('span', {
                  class: remaining(i) > 0 && i.due_date < day ? 'warn' : '',
                  text: fmt_date(i.due_date)
                })
              },
              {label: 'Cari', value: (i) => i.party_name},
              {label: 'No', value: (i) => String(i.no)},
              {label: 'Tutar', num: true, value: (i) => fmt_tl(i.amount)},
              {label: 'Ödenen', num: true, value: (i) => fmt_tl(i.paid || 0)},
              {label: 'Kalan', num: true, value: (i) => fmt_tl(remaining(i))},
            ],
            rows, {empty: 'Taksit yok.'}));
  };
  open_only.addEventListener('change', refresh);
  clear(
      root,
      h('label', {class: 'field check'}, open_only, h('span', {text: 'Yalnız açık taksitler'})),
      message, list);
  await refresh();
  performance.mark('installments-ready');
}
