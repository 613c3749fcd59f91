// A party's statement over a period: the balance carried in, each entry with its running
// balance, the open instalments; it prints. Late interest is previewed and posted here.
import {get, post, query} from '../api.js';
import {clear, h} from '../dom.js';
import {fmt_date, fmt_tl} from '../format.js';
import {can} from '../session.js';
import {pick_party} from '../till/party_picker.js';
import {confirm_action, notice} from '../ui/dialog.js';
import {error_line, field, run_guarded} from '../ui/form.js';

import {printed_document} from './document.js';
import {date_input} from './fields.js';
import {data_table, money_cell, print_button} from './layout.js';
import {answer_or_refusal} from './sending.js';

function period_text(from, to) {
  if (!from && !to) return 'Tüm hareketler';
  return `${from ? fmt_date(from) : '…'} – ${to ? fmt_date(to) : '…'}`;
}

function statement_document(statement, from, to) {
  const party = statement.party;
  const opening =
      {date: from, description: 'Devreden bakiye', borc: 0, alacak: 0, bakiye: statement.opening};
  return printed_document(
      'Cari hesap ekstresi', `${party.name} · ${period_text(from, to)}`,
      data_table(
          [
            {label: 'Tarih', value: (r) => fmt_date(r.date)},
            {label: 'Açıklama', value: (r) => r.description || ''},
            {label: 'Borç', num: true, value: (r) => (r.borc ? fmt_tl(r.borc) : '')},
            {label: 'Alacak', num: true, value: (r) => (r.alacak ? fmt_tl(r.alacak) : '')},
            {label: 'Bakiye', num: true, value: (r) => money_cell(r.bakiye)},
          ],
          [...(from ? [opening] : []), ...statement.rows], {
            empty: 'Bu dönemde hareket yok.',
            foot:
                h('tr', {}, h('th', {colspan: '4', text: 'Bakiye'}),
                  h('th', {class: 'num', 'data-testid': 'closing-balance'},
                    money_cell(statement.balance))),
          }),
      statement.open_installments.length ? h('h3', {text: 'Açık taksitler'}) : null,
      statement.open_installments.length ?
          data_table(
              [
                {label: 'No', value: (i) => String(i.no)},
                {label: 'Vade', value: (i) => fmt_date(i.due_date)},
                {label: 'Tutar', num: true, value: (i) => fmt_tl(i.amount)},
                {label: 'Kalan', num: true, value: (i) => fmt_tl(i.amount - (i.paid || 0))},
              ],
              statement.open_installments) :
          null);
}

// Late interest of the party: the preview, and its posting with the permission.
function interest_box(party_id, reload) {
  const rate = h('input', {name: 'rate', inputmode: 'decimal', placeholder: 'Şube ayarı'});
  const result = h('span', {'data-testid': 'interest'});
  const message = error_line();
  const preview = h('button', {type: 'button'}, 'Vade farkını hesapla');
  const apply = h('button', {type: 'button', class: 'primary'}, 'Vade farkını işle');
  const rate_text = () => rate.value.trim();
  preview.addEventListener('click', () => run_guarded(preview, message, async () => {
                                      const reply = await get(
                                          `/api/parties/${encodeURIComponent(party_id)}/interest` +
                                          query({rate: rate_text()}));
                                      result.textContent = 'Vade farkı: ' + fmt_tl(reply.amount);
                                    }));
  apply.addEventListener(
      'click', () => run_guarded(apply, message, async () => {
                 if (!(await confirm_action(
                         'Vade farkı', 'Hesaplanan vade farkı cariye borç yazılsın mı?', 'İşle')))
                   return;
                 const body = rate_text() ? {rate: rate_text()} : {};
                 const reply =
                     await post(`/api/parties/${encodeURIComponent(party_id)}/interest`, body);
                 notice(
                     reply.amount ? 'Vade farkı işlendi: ' + fmt_tl(reply.amount) :
                                    'İşlenecek vade farkı yok.');
                 await reload();
               }));
  return h(
      'fieldset', {class: 'no-print'}, h('legend', {text: 'Vade farkı'}), message,
      h('div', {class: 'row'}, field('Aylık oran (%)', rate), preview,
        can('cash.manage') ? apply : null, result));
}

export async function show(root) {
  let party = null;
  const who = h('span', {class: 'muted', text: 'Cari seçilmedi.'});
  const choose = h('button', {type: 'button'}, 'Cari seç');
  const from = date_input('date_from');
  const to = date_input('date_to');
  const message = error_line();
  const body = h('div', {class: 'stack'});
  const refresh = async () => {
    if (!party) return;
    const statement = await answer_or_refusal(
        message,
        () =>
            get(`/api/parties/${encodeURIComponent(party.id)}/statement` +
                query({date_from: from.value, date_to: to.value})));
    if (!statement) return;
    clear(
        body, statement_document(statement, from.value, to.value), interest_box(party.id, refresh));
    performance.mark('statement-ready');
  };
  choose.addEventListener('click', async () => {
    const picked = await pick_party();
    if (!picked) return;
    party = picked;
    clear(who, h('strong', {text: party.name}));
    await refresh();
  });
  for (const input of [from, to]) input.addEventListener('change', refresh);
  clear(
      root,
      h('div', {class: 'row no-print'}, choose, who, field('Başlangıç', from), field('Bitiş', to),
        h('span', {class: 'spacer'}), print_button()),
      message, body);
  choose.focus();
}
