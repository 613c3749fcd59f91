// Reports: the catalogue, and one report by its key ("#/raporlar/stok", with its filters
// preset by "#/raporlar/skt/days=90").
import {show_load_failure} from '../back/editor.js';

import {catalogue_screen} from './catalogue.js';
import {report_screen} from './report_screen.js';

export function mount(root, [key, preset = '']) {
  const shown =
      key ? report_screen(root, key, new URLSearchParams(preset)) : catalogue_screen(root);
  shown.catch((error) => show_load_failure(root, error));
  return undefined;
}
