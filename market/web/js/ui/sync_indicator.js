// The shop computer's link to the cloud, shown in the top bar and asked again every few
// seconds: paired or not, syncing, online, offline with the last error, rows refused. Its
// width does not follow its text, so the menu beside it does not move under the pointer when
// it changes.
import {get} from '../api.js';
import {clear, h} from '../dom.js';
import {fmt_utc} from '../format.js';

const EVERY_MS = 10000;

const STATES = {
  kapali: ['Bulut bağlı değil', 'muted'],
  'senkronize ediliyor': ['Senkronize ediliyor…', 'warn'],
  cevrimici: ['Çevrimiçi', 'good'],
  cevrimdisi: ['Çevrimdışı', 'bad'],
};

const element = h('span', {class: 'sync-state', role: 'status', 'aria-label': 'Bulut bağlantısı'});
let timer = 0;

// The state of the link in words and its tone ("good", "warn", "bad", "muted").
export function link_state(status) {
  const sync = status.sync || {};
  return STATES[status.paired ? sync.status : 'kapali'] || ['Eşleştirildi', 'muted'];
}

function describe(status) {
  const sync = status.sync || {};
  const [word, tone] = link_state(status);
  const refused = Array.isArray(sync.refused) ? sync.refused.length : 0;
  const details = [
    sync.last_ok ? 'Son senkron: ' + fmt_utc(sync.last_ok) : '',
    sync.last_error || '',
    sync.pending ? `${sync.pending} satır gönderiliyor` : '',
  ].filter(Boolean);
  element.title = details.join('\n');
  clear(
      element, h('span', {class: 'dot ' + tone}), h('span', {text: word}),
      sync.status === 'cevrimdisi' && sync.last_error ? h('small', {text: sync.last_error}) : null,
      refused ? h('span', {class: 'badge bad', text: `${refused} reddedildi`}) : null);
}

export async function refresh_sync_indicator() {
  try {
    describe(await get('/api/local/status'));
  } catch (error) {
    if (error.name !== 'ApiError') throw error;
    clear(element, h('span', {class: 'dot bad'}), h('span', {text: error.detail}));
  }
}

export function sync_indicator() { return element; }

// Asks at once and then every few seconds until `stop_sync_indicator`.
export function start_sync_indicator() {
  if (timer) return;
  refresh_sync_indicator();
  timer = setInterval(refresh_sync_indicator, EVERY_MS);
}

export function stop_sync_indicator() {
  clearInterval(timer);
  timer = 0;
}
