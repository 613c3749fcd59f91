// The customer window of the desktop program, opened and closed from the till or the
// settings. An ordinary browser has no such window; there the page opens in a window of
// the browser instead.
import {get, post} from '../api.js';
import {h} from '../dom.js';
import {notice} from '../ui/dialog.js';

const PAGE = '/static/musteri.html';

export function customer_window_button() {
  const button = h('button', {type: 'button', 'aria-pressed': 'false'}, 'Müşteri ekranı');
  const show = (open) => button.setAttribute('aria-pressed', String(Boolean(open)));
  const refused = (error) => {
    if (error.name !== 'ApiError') throw error;
    notice(error.detail, 'error');
  };
  get('/api/local/display/open').then((reply) => show(reply.open)).catch(refused);
  button.addEventListener(
      'click',
      () => post('/api/local/display/open')
                .then((reply) => {
                  if (reply.browser)
                    window.open(PAGE, 'musteri-ekrani');
                  else
                    show(reply.open);
                })
                .catch(refused));
  return button;
}
