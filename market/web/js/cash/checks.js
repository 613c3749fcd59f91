// The portfolio of cheques and notes: received and given items by status, each with the
// events its state allows, offered only with the permission.
import {get, query} from '../api.js';
import {show_load_failure} from '../back/editor.js';
import {clear, h} from '../dom.js';
import {fmt_date, fmt_tl} from '../format.js';
import {can} from '../session.js';
import {notice} from '../ui/dialog.js';
import {error_line, field} from '../ui/form.js';

import {allowed_actions, STATUS_LABELS} from './check_actions.js';
import {check_form} from './check_form.js';
import {load_accounts, select_input} from './fields.js';
import {data_table} from './layout.js';
import {answer_or_refusal, once_poster} from './sending.js';

const KIND_LABELS = {
  cek: 'Çek',
  senet: 'Senet'
};
const DIRECTION_LABELS = {
  alinan: 'Alınan',
  verilen: 'Verilen'
};

function action_buttons(item, run) {
  return h(
      'div', {class: 'row'},
      allowed_actions(item).map(
          (a) => h('button', {type: 'button', onclick: () => run(item, a)}, a.label)));
}

async function portfolio(root) {
  const managing = can('check.manage');
  const accounts = managing ? await load_accounts() : [];
  const status = select_input('status', [['', 'Tüm durumlar'], ...Object.entries(STATUS_LABELS)]);
  const message = error_line();
  const list = h('div', {});
  const adding = h('div', {});
  let refresh;
  const run = async (item, action) => {
    const extra = await action.ask(accounts);
    if (!extra) return;
    const done = await answer_or_refusal(
        message,
        () => once_poster()(
            `/api/checks/${encodeURIComponent(item.id)}/action`,
            {action: action.action, ...extra}));
    if (!done) return;
    notice(`${KIND_LABELS[item.kind] || 'Senet'} ${item.serial_no}: ${action.label} işlendi.`);
    await refresh();
  };
  const columns = [
    {label: 'Vade', value: (c) => fmt_date(c.due_date)},
    {label: 'Tür', value: (c) => KIND_LABELS[c.kind] || 'Senet'},
    {label: 'Yön', value: (c) => DIRECTION_LABELS[c.direction] || c.direction},
    {label: 'Cari', value: (c) => c.party_name},
    {label: 'Seri no', value: (c) => c.serial_no || ''},
    {label: 'Banka', value: (c) => c.bank || ''},
    {
      label: 'Durum',
      value: (c) =>
          [STATUS_LABELS[c.status] || c.status, c.endorsed_name ? ' → ' + c.endorsed_name : '']
    },
    {label: 'Tutar', num: true, value: (c) => fmt_tl(c.amount)},
  ];
  if (managing) columns.push({label: 'İşlem', value: (c) => action_buttons(c, run)});
  refresh = async () => {
    const rows =
        await answer_or_refusal(message, () => get('/api/checks' + query({status: status.value})));
    if (!rows) return;
    clear(list, data_table(columns, rows, {empty: 'Portföyde kayıt yok.'}));
  };
  status.addEventListener('change', refresh);
  const open_form = () =>
      clear(adding, check_form(async (item) => {
              notice(`${KIND_LABELS[item.kind] || 'Senet'} kaydedildi: ${fmt_tl(item.amount)}`);
              clear(adding);
              await refresh();
            }));
  clear(
      root,
      h('div', {class: 'row'}, h('h1', {class: 'spacer', text: 'Çek / senet'}),
        field('Durum', status),
        managing ? h('button', {type: 'button', class: 'primary', onclick: open_form},
                     'Yeni çek / senet') :
                   null),
      adding, message, list);
  await refresh();
  performance.mark('cheques-ready');
}

export function mount(root) { portfolio(root).catch((error) => show_load_failure(root, error)); }
