// Modal dialogs and short notices. One dialog is open at a time; Escape closes it.
import {clear, h} from '../dom.js';

let open_dialog = null;

export function dialog_is_open() { return open_dialog !== null; }

// Opens a dialog built by `build(close)`, which returns its content. Resolves with the
// value given to `close` (undefined when dismissed).
export function show_dialog(title, build, {wide = false} = {}) {
  if (open_dialog) open_dialog.close();
  return new Promise((resolve) => {
    const previous = document.activeElement;
    const box =
        h('div', {class: 'dialog' + (wide ? ' wide' : ''), role: 'dialog', 'aria-modal': 'true'});
    const backdrop = h('div', {class: 'backdrop'}, box);
    const state = {
      close(value) {
        if (open_dialog !== state) return;
        open_dialog = null;
        document.removeEventListener('keydown', on_key, true);
        backdrop.remove();
        if (previous && previous.isConnected) previous.focus();
        resolve(value);
      },
    };
    const on_key = (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        state.close(undefined);
      }
    };
    open_dialog = state;
    document.addEventListener('keydown', on_key, true);
    clear(box, h('h2', {text: title}), build(state.close));
    document.body.append(backdrop);
    const first = box.querySelector('[autofocus], input, select, textarea, button.primary');
    if (first) first.focus();
  });
}

// Asks for one value. `check(text)` returns the value, or a message string to show; the
// dialog resolves with the value or undefined.
export function prompt_value(title, {label, value = '', inputmode = 'decimal', check}) {
  return show_dialog(title, (close) => {
    const input = h('input', {value, inputmode, autofocus: true, 'aria-label': label});
    const message = h('p', {class: 'error', role: 'alert'});
    const form =
        h('form', {class: 'stack', novalidate: true}, h('label', {}, label, input), message,
          h('div', {class: 'actions'},
            h('button', {type: 'button', onclick: () => close(undefined)}, 'Vazgeç (Esc)'),
            h('button', {type: 'submit', class: 'primary'}, 'Tamam (Enter)')));
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      const result = check(input.value);
      if (typeof result === 'string')
        message.textContent = result;
      else
        close(result);
    });
    setTimeout(() => input.select(), 0);
    return form;
  });
}

export function confirm_action(title, text, yes = 'Evet') {
  return show_dialog(
      title,
      (close) =>
          h('div', {class: 'stack'}, h('p', {text}),
            h('div', {class: 'actions'},
              h('button', {type: 'button', onclick: () => close(false)}, 'Vazgeç'),
              h('button', {type: 'button', class: 'primary', onclick: () => close(true)}, yes))));
}

// A short message: in the signed-in frame's status strip, which covers nothing, else
// floating at the bottom of the screen; `kind` is "info" or "error".
export function notice(text, kind = 'info') {
  let area = document.querySelector('.statusbar') || document.getElementById('notices');
  if (!area) {
    area = h('div', {id: 'notices', 'aria-live': 'polite'});
    document.body.append(area);
  }
  const item =
      h('div', {class: 'notice ' + kind, role: kind === 'error' ? 'alert' : 'status'}, text);
  area.prepend(item);
  setTimeout(() => item.remove(), kind === 'error' ? 8000 : 4000);
}

// The status strip of the signed-in frame, where notices appear.
export function status_strip() { return h('footer', {class: 'statusbar', 'aria-live': 'polite'}); }
