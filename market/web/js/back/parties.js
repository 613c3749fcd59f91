// Customers and suppliers with their balances: lists by kind, and the account form.
import {get, post, query} from '../api.js';
import {clear, h} from '../dom.js';
import {fmt_tl, parse_kurus} from '../format.js';
import {navigate} from '../router.js';
import {can, denied_text} from '../session.js';
import {notice} from '../ui/dialog.js';
import {error_line, field} from '../ui/form.js';

import {editor_form, show_load_failure} from './editor.js';
import {record_form} from './form.js';
import {list_view} from './list.js';

const KINDS = [['musteri', 'Müşteriler'], ['tedarikci', 'Tedarikçiler']];

const FIELDS = {
  identity: [
    {key: 'name', label: 'Ad soyad / unvan', wide: true},
    {
      key: 'kind',
      label: 'Cari türü',
      type: 'select',
      options: [['musteri', 'Müşteri'], ['tedarikci', 'Tedarikçi']]
    },
    {
      key: 'type',
      label: 'Kişi / firma',
      type: 'select',
      options: [['ciftci', 'Şahıs / çiftçi'], ['firma', 'Firma']]
    },
    {key: 'code', label: 'Cari kodu'},
    {key: 'tc_no', label: 'TC kimlik no', inputmode: 'numeric'},
    {key: 'tax_office', label: 'Vergi dairesi'},
    {key: 'tax_no', label: 'Vergi no', inputmode: 'numeric'},
    {key: 'cks_no', label: 'ÇKS no', inputmode: 'numeric'},
  ],
  contact: [
    {key: 'phone', label: 'Telefon', inputmode: 'tel'},
    {key: 'phone2', label: 'Telefon 2', inputmode: 'tel'},
    {key: 'email', label: 'E-posta', inputmode: 'email'},
    {key: 'city', label: 'İl'},
    {key: 'district', label: 'İlçe'},
    {key: 'village', label: 'Köy / mahalle'},
    {key: 'address', label: 'Adres', type: 'textarea', wide: true},
  ],
  terms: [
    {
      key: 'credit_limit',
      label: 'Kredi limiti (₺)',
      type: 'money',
      hint: 'Boş ya da 0: limit yok.'
    },
    {
      key: 'price_list',
      label: 'Fiyat seviyesi',
      type: 'select',
      numeric: true,
      options: [['1', 'Peşin fiyat'], ['2', 'Vadeli fiyat']]
    },
    {key: 'discount_pct', label: 'Olağan indirim (%)', type: 'pct'},
    {key: 'payment_day', label: 'Ödeme günü'},
    {key: 'blocked', label: 'Satışa kapalı (bloke)', type: 'check'},
    {key: 'sms_consent', label: 'SMS izni var', type: 'check'},
    {key: 'kvkk_consent', label: 'KVKK onayı alındı', type: 'check'},
    {key: 'notes', label: 'Notlar', type: 'textarea', wide: true},
  ],
};

function balance_cell(party) {
  const balance = party.balance || 0;
  return h('span', {class: balance > 0 ? 'warn' : '', text: fmt_tl(balance)});
}

function list_screen(root, kind) {
  const tabs =
      h('div', {class: 'tabs'},
        KINDS.map(
            ([value, label]) =>
                h('button', {
                  type: 'button',
                  class: value === kind ? 'active' : '',
                  onclick: () => navigate('cariler', value)
                },
                  label)));
  const view = list_view({
    columns: [
      {
        label: 'Ad',
        value: (p) => [p.name, p.blocked ? h('span', {class: 'badge bad', text: 'bloke'}) : null]
      },
      {label: 'Telefon', value: (p) => p.phone || ''},
      {label: 'İl / ilçe', value: (p) => [p.city, p.district].filter(Boolean).join(' / ')},
      {label: 'Bakiye', num: true, value: balance_cell},
    ],
    load: ({q}) => get('/api/m/parties' + query({q, kind, limit: 200})),
    open: (p) => navigate('cariler', kind, p.id),
    ready: 'parties-ready',
    actions: can('party.manage') ?
        [h('button',
           {type: 'button', class: 'primary', onclick: () => navigate('cariler', kind, 'yeni')},
           kind === 'tedarikci' ? 'Yeni tedarikçi' : 'Yeni müşteri')] :
        [],
  });
  clear(
      root, h('div', {class: 'row'}, h('h1', {class: 'spacer', text: 'Cariler'}), tabs),
      view.element);
}

async function form_screen(root, kind, id) {
  const editable = can('party.manage');
  const party = id ? await get('/api/m/parties/' + encodeURIComponent(id)) :
                     {kind, type: 'ciftci', price_list: 1};
  const form =
      record_form([...FIELDS.identity, ...FIELDS.contact, ...FIELDS.terms], party, editable);
  const nodes = form.nodes.slice();
  const identity = nodes.splice(0, FIELDS.identity.length);
  const contact = nodes.splice(0, FIELDS.contact.length);
  const opening = h('input', {name: 'opening_balance', inputmode: 'decimal'});
  const message = error_line();
  clear(root, editor_form({
          heading: id              ? party.name :
              kind === 'tedarikci' ? 'Yeni tedarikçi' :
                                     'Yeni müşteri',
          badges: id ? [h('span', {
            class: 'badge',
            'data-testid': 'balance',
            text: 'Bakiye ' + fmt_tl(party.balance || 0)
          })] :
                       [],
          back: {label: '← Cari listesi', go: () => navigate('cariler', kind)},
          message,
          sections: [
            ['Kimlik', identity],
            ['İletişim', contact],
            [
              'Satış koşulları',
              [
                nodes,
                id ? null :
                     field(
                         'Açılış bakiyesi (₺)', opening,
                         'Artı: cari bize borçlu; eksi: biz borçluyuz.')
              ]
            ],
          ],
          editable,
          read: () => {
            const values = form.read();
            const balance = parse_kurus(opening.value);
            opening.closest('.field').classList.toggle('invalid', balance === null);
            if (!values || balance === null) return null;
            if (!id && balance) values.opening_balance = balance;
            return values;
          },
          save: async (values) => {
            const saved = await post('/api/m/parties', id ? {...values, id} : values);
            notice('Cari kaydedildi: ' + saved.name);
            navigate('cariler', saved.kind || kind, saved.id);
          },
        }));
  form.inputs.name.focus();
}

export function mount(root, [kind = 'musteri', id]) {
  if (!id) return list_screen(root, kind);
  if (id === 'yeni' && !can('party.manage')) {
    clear(root, h('p', {class: 'error', role: 'alert', text: denied_text('party.manage')}));
    return undefined;
  }
  form_screen(root, kind, id === 'yeni' ? '' : id).catch((error) => show_load_failure(root, error));
  return undefined;
}
