// A field for a scanner or a typed product name. Each entry is looked up in turn through the
// scan lookup (barcodes, GS1 codes, scale labels), a name through the product list, and
// what was found goes to `on_found(product, info)`, which may answer a refusal text.
import {get, query} from '../api.js';
import {h} from '../dom.js';

import {pick_product} from './product_picker.js';

export function scan_field({on_found, label = 'Barkod'}) {
  const input = h('input', {
    autocomplete: 'off',
    spellcheck: 'false',
    placeholder: 'Barkod okutun veya ürün adı yazın',
    'aria-label': label
  });
  const message = h('p', {class: 'error', role: 'alert'});
  let queue = Promise.resolve();

  const look_up = async (code) => {
    const result = await get('/api/scan' + query({code}));
    let found = result.found ? [result.product, result.info] : null;
    if (!found && /[^\d\s]/.test(code) && !result.info.is_gs1) {
      const product = await pick_product(code);
      if (product === undefined) return;
      if (product) found = [product, {raw: '', is_gs1: false}];
    }
    if (!found) {
      message.textContent = 'Ürün bulunamadı: ' + code;
      return;
    }
    const refusal = await on_found(...found);
    if (typeof refusal === 'string') message.textContent = refusal;
  };

  const form = h('form', {class: 'scan-form', autocomplete: 'off'}, input);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const code = input.value.trim();
    input.value = '';
    if (!code) return;
    message.textContent = '';
    // Scanners send codes faster than the server answers; each waits for the one before.
    queue = queue.then(() => look_up(code))
                .catch((error) => {
                  if (error.name !== 'ApiError') throw error;
                  message.textContent = error.detail;
                })
                .finally(() => input.focus());
  });
  return {element: h('div', {class: 'stack'}, form, message), input, message};
}
