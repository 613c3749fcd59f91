// The form that pairs this shop computer with its cloud organisation by a code from the
// panel. `path` is "/api/local/pair" on a fresh installation and "/api/local/pair-auth"
// for a signed-in owner; `on_paired(reply)` runs after the first exchange.
import {post} from '../api.js';
import {h} from '../dom.js';
import {error_line, field, run_guarded} from '../ui/form.js';

export function pair_form({path, url, heading, on_paired}) {
  const address = h('input', {name: 'url', type: 'url', value: url || '', autocomplete: 'off'});
  const code = h('input', {
    name: 'code',
    autocomplete: 'off',
    autocapitalize: 'characters',
    spellcheck: 'false',
    placeholder: 'ABCD-2345'
  });
  const message = error_line();
  const submit = h('button', {type: 'submit', class: 'primary'}, 'Eşleştir');
  const form =
      h('form', {class: 'card stack', novalidate: true}, h('h2', {text: heading}),
        field(
            'Eşleştirme kodu', code,
            'Web panelinde Şubeler ekranından alınır; 30 dakika geçerlidir.'),
        field('Sunucu adresi', address), message, h('div', {class: 'actions'}, submit));
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    run_guarded(submit, message, async () => {
      // Without an address the server uses the cloud it was configured with.
      const url = address.value.trim();
      on_paired(await post(path, url ? {url, code: code.value.trim()} : {code: code.value.trim()}));
    });
  });
  return {form, focus: () => code.focus()};
}
