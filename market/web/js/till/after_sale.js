// The devices' part of a finished sale, shown in its receipt dialog: the fiscal register's
// receipt where one is used, then the printed receipt — at once where the branch prints
// every sale, on the cashier's key otherwise. A device failure never undoes the sale; it is
// shown here and in the status strip.
import {h} from '../dom.js';
import {notice} from '../ui/dialog.js';

import {fiscal_receipt, print_receipt} from './devices.js';

function status_line(testid) {
  return h('p', {class: 'small', role: 'status', 'data-testid': testid});
}

function show(line, text, kind) {
  line.textContent = text;
  line.className = 'small ' + kind;
  if (kind === 'error') notice(text, 'error');
}

async function run_fiscal(doc, line) {
  show(line, 'Yazar kasaya gönderiliyor…', 'muted');
  const {value, refusal} = await fiscal_receipt(doc);
  if (refusal) return show(line, 'Yazar kasa: ' + refusal, 'error');
  if (value.skipped) return show(line, '', 'muted');
  if (!value.ok) return show(line, 'Yazar kasa: ' + value.message, 'error');
  const number = value.fiscal_no ? 'Mali fiş no: ' + value.fiscal_no : '';
  return show(line, [number, value.message].filter(Boolean).join(' · '), 'good');
}

// `devices` as till_devices gives them. Answers {element, print_button, print}: `print()`
// prints on the cashier's key; the automatic steps start at once.
export function after_sale(doc, devices) {
  const fiscal_line = status_line('fiscal-status');
  const print_line = status_line('print-status');
  let printing = null;
  const print = () => {
    if (!devices.printer || printing) return printing;
    show(print_line, 'Fiş yazdırılıyor…', 'muted');
    printing = print_receipt(doc).then(({refusal}) => {
      printing = null;
      if (refusal) return show(print_line, refusal, 'error');
      return show(print_line, 'Fiş yazdırıldı.', 'good');
    });
    return printing;
  };
  const print_button = devices.printer ?
      h('button', {type: 'button', onclick: () => print()}, 'Fiş yazdır', h('kbd', {text: 'P'})) :
      null;
  if (devices.printer && devices.print_mode === 'sor')
    print_line.textContent = 'Fiş yazdırılsın mı? (P)';
  (async () => {
    if (devices.fiscal) await run_fiscal(doc, fiscal_line);
    if (devices.printer && devices.print_mode === 'evet') await print();
  })();
  return {
    element: h('div', {class: 'stack device-steps'}, fiscal_line, print_line),
    print,
    print_button,
  };
}
