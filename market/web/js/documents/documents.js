// Documents: the list with its filters, and one document with its return and cancellation.
import {show_load_failure} from '../back/editor.js';

import {detail_screen} from './detail.js';
import {list_screen} from './list.js';

export function mount(root, [id]) {
  if (!id) return list_screen(root);
  detail_screen(root, id).catch((error) => show_load_failure(root, error));
  return undefined;
}
