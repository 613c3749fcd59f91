// First start of a shop computer: the shop, its owner and the owner's PIN; or, for a shop
// that already has its organisation on the cloud, pairing by a code from the web panel.
import {post} from '../api.js';
import {clear, h} from '../dom.js';
import {error_line, field, run_guarded} from '../ui/form.js';

export function show_setup(root, on_done) {
  const name = h('input', {name: 'name', autocomplete: 'organization', autofocus: true});
  const owner = h('input', {name: 'owner_name', autocomplete: 'name'});
  const pin = h(
      'input', {name: 'pin', type: 'password', inputmode: 'numeric', autocomplete: 'new-password'});
  const pin_again =
      h('input',
        {name: 'pin_again', type: 'password', inputmode: 'numeric', autocomplete: 'new-password'});
  const email = h('input', {name: 'email', type: 'email', autocomplete: 'email'});
  const message = error_line();
  const submit = h('button', {type: 'submit', class: 'primary wide'}, 'Kurulumu tamamla');
  const form =
      h('form', {class: 'card stack', novalidate: true}, h('h1', {text: 'Tavilor Vododa'}), h('p', {
          class: 'muted',
          text: 'Hoş geldiniz. Dükkanınızı tanıtın; bu bilgisayarı siz yöneteceksiniz.'
        }),
        field('Dükkan adı', name), field('Adınız soyadınız', owner),
        field('PIN', pin, 'En az 4 rakam. Kasada giriş yaparken kullanacaksınız.'),
        field('PIN (tekrar)', pin_again),
        field('E-posta (isteğe bağlı)', email, 'Şifre yenileme ve bildirimler için.'), message,
        submit);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (pin.value !== pin_again.value) {
      message.textContent = 'İki PIN birbirini tutmuyor.';
      pin_again.focus();
      return;
    }
    run_guarded(submit, message, async () => {
      await post('/api/local/setup', {
        name: name.value.trim(),
        owner_name: owner.value.trim(),
        pin: pin.value,
        email: email.value.trim(),
      });
      on_done();
    });
  });
  const pair_instead =
      h('button', {type: 'button', class: 'link'},
        'Bulutta hesabınız var mı? Eşleştirme koduyla kurun');
  pair_instead.addEventListener('click', () => show_pairing(root, on_done));
  clear(root, h('main', {class: 'center'}, form, pair_instead));
  name.focus();
}

// The shop's users then come from the cloud, so sign-in follows directly.
async function show_pairing(root, on_done) {
  const {pair_form} = await import('../local/pair_form.js');
  const pairing = pair_form(
      {path: '/api/local/pair', heading: 'Bulutla eşleştirerek kur', on_paired: () => on_done()});
  clear(
      root,
      h('main', {class: 'center'}, pairing.form,
        h('button', {type: 'button', class: 'link', onclick: () => show_setup(root, on_done)},
          '← Yeni dükkan kur')));
  pairing.focus();
}
