// The customer display window: shows the basket the till last posted, polled from the
// shop computer's server without signing in.
import {fmt_qty, fmt_tl} from './format.js';

const MAX_LINES = 8;
const shop = document.getElementById('shop');
const message = document.getElementById('message');
const lines = document.getElementById('lines');
const total = document.getElementById('total');
const discount = document.getElementById('discount');
let last_at = -1;

function line_item(line) {
  const item = document.createElement('li');
  for (const [name, text] of [
           ['name', line.name], ['qty', line.qty ? fmt_qty(line.qty) : ''],
           ['amount', fmt_tl(line.total || 0)]]) {
    const cell = document.createElement('span');
    cell.className = name;
    cell.textContent = text;
    item.append(cell);
  }
  return item;
}

function show(state) {
  if (state.at === last_at) return;
  last_at = state.at;
  shop.textContent = state.shop || 'Hoş geldiniz';
  const basket = Array.isArray(state.lines) ? state.lines : [];
  message.hidden = !state.message;
  message.textContent = state.message || '';
  lines.hidden = Boolean(state.message);
  lines.replaceChildren(...basket.slice(-MAX_LINES).map(line_item));
  total.textContent = fmt_tl(state.total || 0);
  discount.hidden = !state.discount;
  discount.querySelector('span').textContent = fmt_tl(state.discount || 0);
}

async function poll() {
  let wait = 700;
  try {
    const response = await fetch('/api/local/display', {headers: {Accept: 'application/json'}});
    if (response.ok)
      show(await response.json());
    else
      wait = 5000;
  } catch {
    wait = 3000;
  }
  setTimeout(poll, wait);
}

poll();
