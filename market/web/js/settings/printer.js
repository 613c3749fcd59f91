// The receipt printer: a network printer on its TCP port or a printer installed on this
// computer, the line width, the cash drawer, when receipts are printed, and a test print.
import {post} from '../api.js';
import {record_form} from '../back/form.js';
import {h} from '../dom.js';
import {notice} from '../ui/dialog.js';
import {run_guarded} from '../ui/form.js';

import {as_shown, shown_when} from './section.js';

const TYPES =
    [['', 'Yok'], ['network', 'Ağ yazıcısı'], ['windows', 'Bu bilgisayarda yüklü yazıcı']];

const PRINT_MODES = [
  ['sor', 'Her satışta sor'], ['evet', 'Her satışta yazdır'],
  ['hayir', 'Yazdırma (tuşla yazdırılır)']
];

function fields(installed) {
  return [
    {key: 'type', label: 'Yazıcı türü', type: 'select', options: TYPES},
    {key: 'host', label: 'Yazıcı adresi', hint: 'IP adresi veya ad'},
    {key: 'port', label: 'Yazıcı portu', type: 'int', hint: 'Boşsa 9100'},
    {
      key: 'name',
      label: 'Yüklü yazıcı',
      type: 'select',
      options: [['', 'Varsayılan yazıcı'], ...installed.map((name) => [name, name])]
    },
    {
      key: 'width',
      label: 'Satır genişliği (karakter)',
      type: 'int',
      hint: 'Boşsa 48; 58 mm kâğıtta 32'
    },
    {key: 'drawer', label: 'Fişle para çekmecesini aç', type: 'check'},
  ];
}

// `settings`: the branch settings; `installed`: the names of the installed printers;
// `message`: where a refused test print is told.
export function printer_section(settings, installed, message) {
  const stored = settings.printer || {};
  const defs = fields(installed);
  const form = record_form(defs, as_shown(defs, stored), true);
  const mode = record_form(
      [{key: 'fis_yazdir', label: 'Satıştan sonra fiş', type: 'select', options: PRINT_MODES}],
      {fis_yazdir: settings.fis_yazdir || 'sor'}, true);
  const type = form.inputs.type;
  shown_when(type, form.inputs, ['host', 'port'], () => type.value === 'network');
  shown_when(type, form.inputs, ['name'], () => type.value === 'windows');
  const test = h('button', {type: 'button'}, 'Deneme fişi yazdır');
  test.addEventListener('click', () => {
    const printer = form.read();
    if (!printer) return;
    run_guarded(test, message, async () => {
      await post('/api/local/print-test', {printer: {...stored, ...printer}});
      notice('Deneme fişi yazıcıya gönderildi.');
    });
  });
  return {
    legend: 'Donanım: fiş yazıcısı',
    nodes: [...form.nodes, ...mode.nodes, h('div', {class: 'field'}, test)],
    read() {
      const printer = form.read();
      const chosen = mode.read();
      return printer && chosen && {settings: {printer: {...stored, ...printer}, ...chosen}};
    },
  };
}
