// The payment of a sale: cash with change, card, transfer, credit to the customer with
// instalments, and any mix of them. `submit(payment)` posts the sale and answers null on
// success or the server's refusal, which is shown here so the cashier can put it right.
import {clear, h} from '../dom.js';
import {fmt_tl, kurus_input, parse_kurus} from '../format.js';
import {can} from '../session.js';
import {show_dialog} from '../ui/dialog.js';
import {error_line, field} from '../ui/form.js';

import {BUYER_CODES, buyer_fields} from './regulatory.js';

export const METHODS = [
  {method: 'nakit', label: 'Nakit', key: 'N'},
  {method: 'kart', label: 'Kredi kartı', key: 'K'},
  {method: 'havale', label: 'Havale/EFT', key: 'H'},
  {method: 'veresiye', label: 'Veresiye', key: 'V', perm: 'sale.credit'},
];

export function method_label(method) {
  const found = METHODS.find((m) => m.method === method);
  return found ? found.label : {cek: 'Çek', senet: 'Senet'}[method] || method;
}

export function take_payment({total, party, needs_buyer_data, submit}) {
  return show_dialog('Ödeme', (close) => {
    const entries = [];
    const amount = h('input', {inputmode: 'decimal', autofocus: true});
    const summary = h('div', {class: 'pay-summary'});
    const list = h('ul', {class: 'entries'});
    const message = error_line();
    const installments = h('input', {type: 'number', min: '1', max: '36', value: '1'});
    const due_date = h('input', {type: 'date'});
    const credit_box =
        h('div', {class: 'grid', hidden: true}, field('Taksit sayısı', installments),
          field('İlk vade (boşsa bugün)', due_date));
    const buyer = buyer_fields(party);
    buyer.element.hidden = !needs_buyer_data;
    const finish = h(
        'button', {type: 'button', class: 'primary'}, 'Satışı tamamla', h('kbd', {text: 'Enter'}));

    const paid = () => entries.reduce((sum, e) => sum + e.amount, 0);
    const remaining = () => total - paid();
    const render = () => {
      const rest = remaining();
      clear(
          summary, h('span', {text: 'Toplam'}), h('span', {class: 'num big', text: fmt_tl(total)}),
          h('span', {text: 'Ödenen'}), h('span', {class: 'num', text: fmt_tl(paid())}),
          rest >= 0 ? h('span', {text: 'Kalan'}) : h('span', {class: 'good', text: 'Para üstü'}),
          h('span', {
            class: 'num' + (rest < 0 ? ' good big' : ''),
            'data-testid': rest < 0 ? 'change' : 'remaining',
            text: fmt_tl(Math.abs(rest))
          }));
      clear(
          list,
          entries.map(
              (entry, i) =>
                  h('li', {}, h('span', {text: method_label(entry.method)}),
                    h('span', {class: 'spacer'}),
                    h('span', {class: 'num', text: fmt_tl(entry.amount)}),
                    h('button', {
                      type: 'button',
                      class: 'link',
                      'aria-label': 'Ödemeyi kaldır',
                      onclick: () => {
                        entries.splice(i, 1);
                        render();
                      }
                    },
                      '×'))));
      credit_box.hidden = !entries.some((e) => e.method === 'veresiye');
      amount.value = kurus_input(Math.max(remaining(), 0));
      amount.focus();
      amount.select();
    };
    const add = (method) => {
      const value = parse_kurus(amount.value);
      if (value === null || value < 0) {
        message.textContent = 'Geçerli bir tutar girin.';
        return false;
      }
      if (value > 0) entries.push({method, amount: value});
      message.textContent = '';
      render();
      return true;
    };
    // One sale at a time: a second Enter while the first is on its way does nothing.
    let sending = false;
    const complete = async () => {
      if (sending) return;
      if (remaining() > 0) {
        if (!add('nakit')) return;
        if (remaining() > 0) {
          message.textContent = 'Kalan tutar için bir ödeme daha ekleyin.';
          return;
        }
      }
      sending = true;
      finish.disabled = true;
      const refusal =
          await submit({
            payments: entries.map((e) => ({method: e.method, amount: e.amount})),
            installments: credit_box.hidden ? 1 : Math.max(1, Number(installments.value) || 1),
            due_date: credit_box.hidden ? '' : due_date.value,
            regulatory: buyer.element.hidden ? null : buyer.values(),
          }).finally(() => {
            sending = false;
            finish.disabled = false;
          });
      if (!refusal) return close(true);
      message.textContent = refusal.detail;
      if (BUYER_CODES[refusal.code]) {
        buyer.element.hidden = false;
        buyer.focus(refusal.code);
      }
    };
    finish.addEventListener('click', complete);
    amount.addEventListener('keydown', (event) => {
      const method =
          METHODS.find((m) => m.key === event.key.toUpperCase() && (!m.perm || can(m.perm)));
      if (event.key === 'Enter')
        complete();
      else if (method)
        add(method.method);
      else
        return;
      event.preventDefault();
    });
    render();
    return h(
        'div', {class: 'stack'}, summary, field('Alınan tutar', amount),
        h('div', {class: 'methods'},
          METHODS.filter((m) => !m.perm || can(m.perm))
              .map(
                  (m) =>
                      h('button', {type: 'button', onclick: () => add(m.method)}, m.label,
                        h('kbd', {text: m.key})))),
        list, credit_box, buyer.element, message,
        h('div', {class: 'actions'},
          h('button', {type: 'button', onclick: () => close(false)}, 'Vazgeç',
            h('kbd', {text: 'Esc'})),
          finish));
  }, {wide: true});
}
