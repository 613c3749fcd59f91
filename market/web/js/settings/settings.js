// The branch's settings, for those who may change them: the shop's details on its receipts,
// the sale rules and, on the shop computer, its devices.
import {get, post} from '../api.js';
import {editor_form, show_load_failure} from '../back/editor.js';
import {clear, h} from '../dom.js';
import {navigate} from '../router.js';
import {is_local} from '../session.js';
import {notice} from '../ui/dialog.js';
import {error_line} from '../ui/form.js';

import {display_section, fiscal_section, ports_list, scale_section} from './devices.js';
import {printer_section} from './printer.js';
import {branch_request} from './section.js';
import {rules_section, shop_section} from './shop.js';

// The printers, register brands and serial ports the shop computer offers.
async function device_lists() {
  const [printers, ports] =
      await Promise.all([get('/api/local/printers'), get('/api/local/serial-ports')]);
  return {printers, ports};
}

function sections(branch, lists, message) {
  const settings = branch.settings || {};
  const general = [shop_section(branch), rules_section(settings)];
  if (!lists) return general;
  return [
    ...general,
    printer_section(settings, lists.printers.windows, message),
    fiscal_section(settings, lists.printers.pos_brands),
    display_section(settings),
    scale_section(settings, message),
  ];
}

function show(root, branch, lists) {
  const message = error_line();
  const parts = sections(branch, lists, message);
  clear(root, editor_form({
          heading: 'Ayarlar · ' + branch.name,
          back: {label: '← Satış', go: () => navigate('satis')},
          message,
          sections: parts.map((part) => [part.legend, part.nodes]),
          extra: lists ? [ports_list(lists.ports)] : [],
          editable: true,
          read: () => branch_request(parts),
          save: async (request) => {
            const saved = await post('/api/branch', request);
            notice('Ayarlar kaydedildi.');
            show(root, saved, lists);
          },
        }));
  root.dataset.ready = 'settings';
  performance.mark('settings-ready');
}

async function load(root) {
  const [branch, lists] =
      await Promise.all([get('/api/branch'), is_local() ? device_lists() : null]);
  show(root, branch, lists);
}

export function mount(root) { load(root).catch((error) => show_load_failure(root, error)); }
