// The events of a portfolio item: which ones its direction and status allow, and what each
// asks of the person before it is sent.
import {h} from '../dom.js';
import {pick_party} from '../till/party_picker.js';
import {confirm_action, show_dialog} from '../ui/dialog.js';
import {field} from '../ui/form.js';

import {account_options, select_input} from './fields.js';

export const STATUS_LABELS = {
  portfoy: 'Portföyde',
  verildi: 'Verildi',
  tahsil: 'Tahsil edildi',
  ciro: 'Ciro edildi',
  karsiliksiz: 'Karşılıksız',
  odendi: 'Ödendi',
  iade: 'İade edildi',
};

function choose_account(title, accounts) {
  return show_dialog(title, (close) => {
    const account = select_input('account_id', account_options(accounts));
    return h(
        'div', {class: 'stack'}, field('Hesap', account),
        h('div', {class: 'actions'},
          h('button', {type: 'button', onclick: () => close(undefined)}, 'Vazgeç (Esc)'),
          h('button',
            {type: 'button', class: 'primary', onclick: () => close({account_id: account.value})},
            'Tamam')));
  });
}

async function endorsee() {
  const party = await pick_party();
  return party ? {party_id: party.id} : undefined;
}

const confirmed = (text) => async () =>
    ((await confirm_action('Çek / senet', text)) ? {} : undefined);

// `ask(accounts)` resolves with the extra fields of the request, or undefined to give up.
const ACTIONS = [
  {
    action: 'tahsil',
    label: 'Tahsil',
    direction: 'alinan',
    from: ['portfoy'],
    ask: (accounts) => choose_account('Tahsil edilen hesap', accounts)
  },
  {action: 'ciro', label: 'Ciro', direction: 'alinan', from: ['portfoy'], ask: endorsee},
  {
    action: 'karsiliksiz',
    label: 'Karşılıksız',
    direction: 'alinan',
    from: ['portfoy', 'tahsil', 'ciro'],
    ask: confirmed('Karşılıksız olarak işlensin mi? Tutar veren cariye yeniden borç yazılır.')
  },
  {
    action: 'odendi',
    label: 'Ödendi',
    direction: 'verilen',
    from: ['verildi'],
    ask: (accounts) => choose_account('Ödendiği hesap', accounts)
  },
  {
    action: 'iade',
    label: 'İade',
    direction: '',
    from: ['portfoy', 'verildi'],
    ask: confirmed('Cariye iade edildi olarak işlensin mi?')
  },
];

export function allowed_actions(item) {
  return ACTIONS.filter(
      (a) => (!a.direction || a.direction === item.direction) && a.from.includes(item.status));
}
