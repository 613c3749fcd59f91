// Sign-in: on the shop computer the users as tiles and a PIN pad (keyboard too); e-mail and
// password everywhere; on the cloud also the password change from the sign-in screen.
import {get, post, token} from '../api.js';
import {clear, h} from '../dom.js';
import {is_local, meta} from '../session.js';
import {error_line, field, run_guarded} from '../ui/form.js';

const PAD_KEYS = ['1', '2', '3', '4', '5', '6', '7', '8', '9', 'Sil', '0', 'Giriş'];

async function sign_in(body, on_signed_in) {
  const reply = await post('/api/auth/login', body);
  token.set(reply.token);
  on_signed_in(reply.user);
}

function frame(root, message, ...content) {
  clear(
      root,
      h('main', {class: 'center signin'}, h('h1', {text: 'Tavilor Vododa'}),
        message ? h('p', {class: 'notice-line', role: 'status', text: message}) : null, ...content,
        h('p', {class: 'muted small', text: 'Sürüm ' + meta().version})));
}

// The PIN pad for one user; digits come from the buttons or the keyboard.
function pin_pad(user, on_signed_in, on_back) {
  let pin = '';
  const dots = h('div', {class: 'pin-dots', 'aria-label': 'Girilen PIN'});
  const message = error_line();
  const submit_button = h('button', {type: 'button', class: 'primary'}, 'Giriş');
  const show = () => {
    clear(dots, ...Array.from(pin, () => h('span', {class: 'dot'})));
    if (!pin) dots.append(h('span', {class: 'muted', text: 'PIN girin'}));
  };
  const submit = () => {
    if (!pin || submit_button.disabled) return;
    const typed = pin;
    pin = '';
    show();
    run_guarded(
        submit_button, message, () => sign_in({user_id: user.id, pin: typed}, on_signed_in));
  };
  const press = (key) => {
    if (key === 'Sil')
      pin = pin.slice(0, -1);
    else if (key === 'Giriş')
      return submit();
    else if (pin.length < 12)
      pin += key;
    message.textContent = '';
    show();
  };
  const pad =
      h('div', {class: 'pin-pad'},
        PAD_KEYS.map(
            (key) => key === 'Giriş' ?
                (submit_button.addEventListener('click', submit), submit_button) :
                h('button', {
                  type: 'button',
                  class: key === 'Sil' ? 'muted-button' : '',
                  onclick: () => press(key)
                },
                  key)));
  const on_key = (event) => {
    if (/^[0-9]$/.test(event.key))
      press(event.key);
    else if (event.key === 'Backspace')
      press('Sil');
    else if (event.key === 'Enter')
      submit();
    else if (event.key === 'Escape')
      on_back();
    else
      return;
    event.preventDefault();
  };
  const box =
      h('section', {class: 'card stack pin-box', tabindex: '-1', onkeydown: on_key},
        h('h2', {text: user.name}), h('p', {class: 'muted', text: user.role}), dots, message, pad,
        h('button', {type: 'button', class: 'link', onclick: on_back}, '← Başka kullanıcı (Esc)'));
  show();
  return box;
}

function password_form(title, on_signed_in, user = null) {
  const email = user ?
      null :
      h('input', {name: 'email', type: 'email', autocomplete: 'username', autofocus: true});
  const password =
      h('input', {name: 'password', type: 'password', autocomplete: 'current-password'});
  const message = error_line();
  const submit = h('button', {type: 'submit', class: 'primary wide'}, 'Giriş');
  const form =
      h('form', {class: 'card stack', novalidate: true}, h('h2', {text: title}),
        email ? field('E-posta', email) : h('p', {class: 'muted', text: user.name}),
        field('Şifre', password), message, submit);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const body = user ? {user_id: user.id, password: password.value} :
                        {email: email.value.trim(), password: password.value};
    run_guarded(submit, message, () => sign_in(body, on_signed_in));
  });
  return form;
}

function change_password_form(on_done) {
  const email = h('input', {name: 'email', type: 'email', autocomplete: 'username'});
  const current = h('input', {name: 'current', type: 'password', autocomplete: 'current-password'});
  const next = h('input', {name: 'next', type: 'password', autocomplete: 'new-password'});
  const again = h('input', {name: 'next_again', type: 'password', autocomplete: 'new-password'});
  const message = error_line();
  const submit = h('button', {type: 'submit', class: 'primary wide'}, 'Şifreyi değiştir');
  const form =
      h('form', {class: 'card stack', novalidate: true}, h('h2', {text: 'Şifre değiştir'}),
        field('E-posta', email), field('Mevcut şifre', current),
        field('Yeni şifre', next, 'En az 8 karakter; harf ve rakam birlikte.'),
        field('Yeni şifre (tekrar)', again), message, submit);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (next.value !== again.value) {
      message.textContent = 'İki yeni şifre birbirini tutmuyor.';
      return;
    }
    run_guarded(submit, message, async () => {
      await post(
          '/api/auth/change-password-login',
          {email: email.value.trim(), current: current.value, next: next.value});
      on_done();
    });
  });
  return form;
}

function show_cloud(root, message, on_signed_in) {
  const switcher = h('button', {type: 'button', class: 'link'}, 'Şifremi değiştirmek istiyorum');
  switcher.addEventListener(
      'click',
      () => frame(
          root, '',
          change_password_form(
              () =>
                  show_cloud(root, 'Şifreniz değişti. Yeni şifrenizle giriş yapın.', on_signed_in)),
          h('button',
            {type: 'button', class: 'link', onclick: () => show_cloud(root, '', on_signed_in)},
            '← Girişe dön')));
  frame(root, message, password_form('Web paneline giriş', on_signed_in), switcher);
  root.querySelector('input').focus();
}

async function show_tiles(root, message, on_signed_in) {
  const users = await get('/api/auth/users');
  const back = () => show_tiles(root, '', on_signed_in);
  const choose = (user) => {
    if (user.has_pin) {
      const pad = pin_pad(user, on_signed_in, back);
      frame(root, message, pad);
      pad.focus();
      return;
    }
    frame(
        root, message, password_form('Şifreyle giriş', on_signed_in, user),
        h('button', {type: 'button', class: 'link', onclick: back}, '← Başka kullanıcı'));
    root.querySelector('input').focus();
  };
  const email_button = h('button', {type: 'button', class: 'link'}, 'E-posta ve şifreyle giriş');
  email_button.addEventListener('click', () => {
    frame(
        root, message, password_form('E-posta ile giriş', on_signed_in),
        h('button', {type: 'button', class: 'link', onclick: back}, '← PIN ile giriş'));
    root.querySelector('input').focus();
  });
  frame(
      root, message,
      h('section', {class: 'stack'}, h('h2', {text: 'Kim giriş yapıyor?'}),
        users.length ?
            h('div', {class: 'tiles'},
              users.map(
                  (user) => h(
                      'button', {type: 'button', class: 'tile', onclick: () => choose(user)},
                      h('span',
                        {class: 'avatar', text: user.name.slice(0, 1).toLocaleUpperCase('tr-TR')}),
                      h('strong', {text: user.name}), h('small', {text: user.role})))) :
            h('p', {class: 'muted', text: 'Bu dükkanda giriş yapabilecek kullanıcı yok.'})),
      email_button);
  const first = root.querySelector('.tile');
  if (first) first.focus();
}

export function show_signin(root, {message = '', on_signed_in}) {
  if (is_local())
    show_tiles(root, message, on_signed_in);
  else
    show_cloud(root, message, on_signed_in);
}
