// A pairing code for a new shop computer of a branch, shown large with the time it lapses.
import {post} from '../api.js';
import {h} from '../dom.js';
import {fmt_utc} from '../format.js';
import {show_dialog} from '../ui/dialog.js';

export async function issue_pair_code(branch) {
  const reply = await post('/api/org/devices', {branch_id: branch.id});
  await show_dialog(
      'Eşleştirme kodu',
      (close) =>
          h('div', {class: 'stack'},
            h('p', {text: `${branch.name} şubesinin dükkan bilgisayarında, Bulut ekranına girin:`}),
            h('p', {class: 'pair-code', 'data-testid': 'pair-code', text: reply.code}), h('p', {
              class: 'muted',
              'data-testid': 'pair-expires',
              text: `${reply.minutes} dakika geçerli; son kullanma: ${fmt_utc(reply.expires)}. ` +
                  'Kod tek bir bilgisayarı bir kez eşleştirir.'
            }),
            h('div', {class: 'actions'},
              h('button', {type: 'button', class: 'primary', onclick: () => close()}, 'Tamam'))));
}
