// Keeps the customer display (the second window and the pole display) showing the basket.
// Shop computer only; a server without the display endpoint (404, 405) has no display.
import {post} from '../api.js';
import {is_local, profile} from '../session.js';

export function display_updater() {
  let enabled = is_local();
  let timer = 0;
  const send = (state) => {
    if (!enabled) return;
    post('/api/local/display', {shop: profile().org_name, ...state}).catch((error) => {
      if (error.name !== 'ApiError') throw error;
      if (error.status === 404 || error.status === 405) enabled = false;
    });
  };
  return {
    // `lines` as [{name, qty, total}]; sent at most every 150 ms.
    show_basket(lines, total, discount) {
      clearTimeout(timer);
      timer = setTimeout(() => send({lines, total, discount, message: ''}), 150);
    },
    show_message(message) {
      clearTimeout(timer);
      send({lines: [], total: 0, discount: 0, message});
    },
    // The till is closing and its basket with it: the display welcomes the next customer.
    leave() { this.show_message(''); },
  };
}
