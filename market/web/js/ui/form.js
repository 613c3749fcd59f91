// Labelled fields and the message line that forms share.
import {h} from '../dom.js';

let next_id = 1;

// A label named after `label` alone, with `hint` as the input's description.
export function field(label, input, hint = '') {
  if (!input.id) input.id = 'f' + next_id++;
  const note = hint ? h('small', {id: input.id + '-hint', text: hint}) : null;
  if (note) input.setAttribute('aria-describedby', note.id);
  return h('div', {class: 'field'}, h('label', { for: input.id, text: label
           }), input, note);
}

export function error_line() { return h('p', {class: 'error', role: 'alert'}); }

// Runs `action` with the submit button disabled and shows its refusal in `message`.
export async function run_guarded(button, message, action) {
  button.disabled = true;
  message.textContent = '';
  try {
    return await action();
  } catch (error) {
    if (error.name !== 'ApiError') throw error;
    message.textContent = error.detail;
    return undefined;
  } finally {
    button.disabled = false;
  }
}
