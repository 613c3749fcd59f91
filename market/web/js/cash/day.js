// The day's cash summary and its closing with the counted cash; both print.
import {get, query} from '../api.js';
import {clear, h} from '../dom.js';
import {fmt_date, fmt_tl} from '../format.js';
import {can} from '../session.js';
import {notice} from '../ui/dialog.js';
import {error_line, field} from '../ui/form.js';

import {amount_rows, printed_document} from './document.js';
import {ACCOUNT_KINDS, BAD_AMOUNT, date_input, money_field} from './fields.js';
import {data_table, money_cell, print_button, today} from './layout.js';
import {answer_or_refusal, once_poster, voucher_form} from './sending.js';

const METHOD_LABELS = {
  nakit: 'Nakit',
  kart: 'Kart',
  havale: 'Havale / EFT',
  cek: 'Çek',
  senet: 'Senet',
  veresiye: 'Veresiye'
};

function summary_document(summary, closing) {
  const closed = closing ?
      [
        ['Sayılan nakit', closing.counted_cash],
        ['Fark (sayılan − beklenen)', closing.diff],
      ] :
      [];
  return printed_document(
      'Gün sonu raporu',
      fmt_date(summary.date) +
          (closing ?
               ` · kapatan ${closing.user_name || ''}${closing.note ? ' · ' + closing.note : ''}` :
               ''),
      h('p', {text: `Satış sayısı: ${summary.sales_count}`}), amount_rows([
        ['Satış toplamı', summary.sales_total],
        ['KDV', summary.sales_kdv],
        ['Veresiye', summary.credit_total],
        ['Satış iadeleri', summary.returns_total],
        ['Tahsilatlar', summary.collections],
        ['Giderler', summary.expenses],
        ['Beklenen nakit (kasalar)', summary.cash_expected],
        ...closed,
      ]),
      h('h3', {text: 'Ödeme şekline göre'}),
      data_table(
          [
            {label: 'Ödeme şekli', value: ([m]) => METHOD_LABELS[m] || m},
            {label: 'Tutar', num: true, value: ([, amount]) => money_cell(amount)},
          ],
          Object.entries(summary.by_method || {})),
      h('h3', {text: 'Hesaplara göre'}),
      data_table(
          [
            {label: 'Hesap', value: (a) => a.name},
            {label: 'Tür', value: (a) => ACCOUNT_KINDS[a.kind] || a.kind},
            {label: 'Tutar', num: true, value: (a) => money_cell(a.amount)},
          ],
          summary.by_account || []));
}

function closing_form(summary, shown) {
  const post_once = once_poster();
  const counted = money_field('Sayılan nakit (₺)', {name: 'counted_cash', positive: false});
  const note = h('input', {name: 'note'});
  const form = voucher_form({
    label: 'Günü kapat',
    fields: [counted.node, field('Not', note)],
    read: (message) => {
      const kurus = counted.read();
      if (kurus === null) message.textContent = BAD_AMOUNT;
      return kurus === null ? null :
                              {date: summary.date, counted_cash: kurus, note: note.value.trim()};
    },
    send: async (request) => {
      const closing = await post_once('/api/cash/close-day', request);
      notice(`Gün kapatıldı. Fark: ${fmt_tl(closing.diff)}`);
      shown(closing);
    },
  });
  return h('fieldset', {class: 'no-print'}, h('legend', {text: 'Gün sonu al'}), form);
}

export async function show(root) {
  const day = date_input('date', today());
  const message = error_line();
  const body = h('div', {class: 'stack'});
  const refresh = async () => {
    const summary =
        await answer_or_refusal(message, () => get('/api/cash/day' + query({date: day.value})));
    if (!summary) return;
    const place = h('div', {}, summary_document(summary, null));
    const shown = (closing) => {
      const stored =
          closing.summary && typeof closing.summary === 'object' ? closing.summary : summary;
      clear(place, summary_document(stored, closing));
    };
    clear(body, place, can('cash.close_day') ? closing_form(summary, shown) : null);
  };
  day.addEventListener('change', refresh);
  clear(
      root,
      h('div', {class: 'row no-print'}, field('Gün', day), h('span', {class: 'spacer'}),
        print_button()),
      message, body);
  await refresh();
  performance.mark('day-ready');
}
