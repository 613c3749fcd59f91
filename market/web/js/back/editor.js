// The frame of a record form: heading, way back to the list, field groups, extra parts,
// the actions and saving with the server's refusal shown above the fields.
import {clear, h} from '../dom.js';
import {run_guarded} from '../ui/form.js';

export const INVALID_FIELDS = 'İşaretli alanları düzeltin.';

// `sections`: [[legend, nodes]]; `read()` gives the values or null; `save(values)` posts them.
export function editor_form({
  heading,
  badges = [],
  back,
  message,
  sections,
  extra = [],
  actions = [],
  editable,
  read,
  save
}) {
  const submit = h('button', {type: 'submit', class: 'primary'}, 'Kaydet');
  const element =
      h('form', {class: 'stack', novalidate: true},
        h('div', {class: 'row'}, h('h1', {class: 'spacer', text: heading}), ...badges,
          h('button', {type: 'button', onclick: back.go}, back.label)),
        message,
        sections.map(
            ([legend, nodes]) =>
                h('fieldset', {}, h('legend', {text: legend}), h('div', {class: 'grid'}, nodes))),
        ...extra, editable ? h('div', {class: 'actions'}, ...actions, submit) : null);
  element.addEventListener('submit', (event) => {
    event.preventDefault();
    const values = read();
    if (!values) {
      message.textContent = INVALID_FIELDS;
      return;
    }
    run_guarded(submit, message, () => save(values));
  });
  return element;
}

// Shows a refusal that stopped a screen from loading.
export function show_load_failure(root, error) {
  if (error.name !== 'ApiError') throw error;
  clear(root, h('p', {class: 'error', role: 'alert', text: error.detail}));
}
