// The customer display, the fiscal register and the scale of the shop computer.
import {post} from '../api.js';
import {h} from '../dom.js';
import {customer_window_button} from '../till/customer_window.js';
import {notice} from '../ui/dialog.js';
import {run_guarded} from '../ui/form.js';

import {settings_section} from './section.js';

const PORTS_LIST = 'serial-ports';

const REQUESTS = [
  ['', 'Gönderilmez (terazi kendisi yollar)'], ['ENQ', 'ENQ'], ['W', 'W'], ['P', 'P'], ['SI', 'SI']
];

const LABEL_MODES = [['agirlik', 'Ağırlık (gram)'], ['tutar', 'Tutar (kuruş)']];

// The serial ports the computer lists, offered to every port field.
export function ports_list(ports) {
  return h(
      'datalist', {id: PORTS_LIST},
      ports.map((p) => h('option', {value: p.port, text: p.desc || p.port})));
}

function offer_ports(section) {
  section.inputs.port.setAttribute('list', PORTS_LIST);
  return section;
}

export function display_section(settings) {
  return offer_ports(settings_section(
      'Donanım: müşteri ekranı', 'musteri_ekrani',
      [
        {key: 'port', label: 'Gösterge portu', hint: 'İki satırlık direk gösterge; boşsa yok'},
        {key: 'baud', label: 'Gösterge hızı (baud)', type: 'int', hint: 'Boşsa 9600'},
      ],
      settings.musteri_ekrani || {},
      [h('div', {class: 'field'}, h('span', {text: 'İkinci ekrandaki pencere'}),
         customer_window_button())]));
}

// `brands`: {key: {name, ready}} in the order the server gives them.
export function fiscal_section(settings, brands) {
  const options = Object.entries(brands).map(
      ([key, brand]) => [key, brand.ready ? brand.name : brand.name + ' · üretici kiti gerekli']);
  return settings_section(
      'Donanım: yazar kasa (ÖKC)', 'okc',
      [{key: 'brand', label: 'Yazar kasa markası', type: 'select', options}],
      {brand: 'yok', ...(settings.okc || {})});
}

export function scale_section(settings, message) {
  const stored = {prefixes: '27,28,29', plu_len: 5, mode: 'agirlik', ...(settings.terazi || {})};
  const weigh = h('button', {type: 'button'}, 'Teraziden oku');
  const section = offer_ports(settings_section(
      'Donanım: terazi', 'terazi',
      [
        {key: 'port', label: 'Terazi portu', hint: 'Seri port; boşsa terazi okunmaz'},
        {key: 'baud', label: 'Terazi hızı (baud)', type: 'int', hint: 'Boşsa 9600'},
        {key: 'request', label: 'Ağırlık isteği', type: 'select', options: REQUESTS},
        {key: 'prefixes', label: 'Etiket önekleri', hint: 'Virgülle ayrılmış, ör. 27,28,29'},
        {key: 'plu_len', label: 'PLU hane sayısı', type: 'int', hint: 'Boşsa 5'},
        {key: 'mode', label: 'Etiketteki değer', type: 'select', options: LABEL_MODES},
      ],
      stored, [h('div', {class: 'field'}, weigh)]));
  weigh.addEventListener('click', () => {
    const part = section.read();
    if (!part) return;
    run_guarded(weigh, message, async () => {
      const reply = await post('/api/local/scale/read', {scale: part.settings.terazi});
      notice('Terazi: ' + String(reply.kg).replace('.', ',') + ' kg');
    });
  });
  return section;
}
