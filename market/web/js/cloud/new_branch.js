// Adding a branch: its name and city; the server gives it a warehouse and accounts.
import {post} from '../api.js';
import {h} from '../dom.js';
import {show_dialog} from '../ui/dialog.js';
import {error_line, field, run_guarded} from '../ui/form.js';

// Resolves with the new branch's id, or undefined when dismissed.
export function add_branch() {
  return show_dialog('Yeni şube', (close) => {
    const name = h('input', {name: 'name', autofocus: true});
    const city = h('input', {name: 'city'});
    const message = error_line();
    const submit = h('button', {type: 'submit', class: 'primary'}, 'Şubeyi ekle');
    const form =
        h('form', {class: 'stack', novalidate: true}, field('Şube adı', name), field('Şehir', city),
          message,
          h('div', {class: 'actions'},
            h('button', {type: 'button', onclick: () => close()}, 'Vazgeç (Esc)'), submit));
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      run_guarded(submit, message, async () => {
        const reply =
            await post('/api/org/branches', {name: name.value.trim(), city: city.value.trim()});
        close(reply.id);
      });
    });
    return form;
  });
}
