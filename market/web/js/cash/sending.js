// Sending money movements: at most once per submission, with the server's refusal shown.
import {post} from '../api.js';
import {h} from '../dom.js';
import {error_line, run_guarded} from '../ui/form.js';

// Posts a money movement with an Idempotency-Key kept until the server has answered, so a
// repeat after a lost answer is recorded once.
export function once_poster() {
  let key = crypto.randomUUID();
  return async (path, body) => {
    try {
      const reply = await post(path, body, {'Idempotency-Key': key});
      key = crypto.randomUUID();
      return reply;
    } catch (error) {
      if (error.name === 'ApiError' && error.status !== 0) key = crypto.randomUUID();
      throw error;
    }
  };
}

// A form that records one movement: `read(message)` gives the request or null (after saying
// why in `message`); `send(request)` posts it, and its refusal is shown above the fields.
export function voucher_form({head = [], fields, read, send, label = 'Kaydet'}) {
  const message = error_line();
  const submit = h('button', {type: 'submit', class: 'primary'}, label);
  const form =
      h('form', {class: 'stack', novalidate: true}, message, ...head,
        h('div', {class: 'grid'}, fields), h('div', {class: 'actions'}, submit));
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    message.textContent = '';
    const request = read(message);
    if (request) run_guarded(submit, message, () => send(request));
  });
  return form;
}

// The answer of `request()`, or null after showing the server's refusal in `message`.
export async function answer_or_refusal(message, request) {
  message.textContent = '';
  try {
    return await request();
  } catch (error) {
    if (error.name !== 'ApiError') throw error;
    message.textContent = error.detail;
    return null;
  }
}
