// Start of the interface: what the server says decides between first set-up, sign-in and
// the signed-in screens.
import {ApiError, branch, get, on_session_end, token} from './api.js';
import {clear, h} from './dom.js';
import {install_error_reporting} from './report_errors.js';
import {show_setup} from './screens/setup.js';
import {start_shell, stop_shell} from './screens/shell.js';
import {show_signin} from './screens/signin.js';
import {is_local, profile, set_meta, set_profile} from './session.js';
import {notice} from './ui/dialog.js';

const root = document.getElementById('app');
install_error_reporting();

function signed_in(user) {
  set_profile(user);
  start_shell(root, sign_out);
}

function sign_out(message = '') {
  stop_shell();
  token.clear();
  branch.clear();
  set_profile(null);
  show_signin(root, {message, on_signed_in: signed_in});
}

// The three questions of the start go out together: the mode, the shop computer's state
// (the cloud has none: 404) and, with a stored token, who is signed in.
async function boot() {
  const status_request = get('/api/local/status').catch((error) => {
    if (error instanceof ApiError && error.status === 404) return null;
    throw error;
  });
  const me_request = token.get() ? get('/api/auth/me').catch((error) => error) : null;
  const [meta, status, me] = await Promise.all([get('/api/auth/meta'), status_request, me_request]);
  set_meta(meta);
  if (is_local() && !status.setup_done) {
    show_setup(
        root,
        () => show_signin(
            root,
            {message: 'Kurulum tamamlandı. PIN\'inizle giriş yapın.', on_signed_in: signed_in}));
    return;
  }
  if (me instanceof ApiError && me.status === 401) return sign_out(me.detail);
  if (me instanceof Error) throw me;
  if (me) return signed_in(me);
  return sign_out();
}

// A refused token sends the person back to sign-in once, with the server's reason.
on_session_end((detail) => {
  if (profile()) sign_out(detail);
});

// A refusal that a screen did not handle is still shown in the server's words.
window.addEventListener('unhandledrejection', (event) => {
  if (event.reason instanceof ApiError) {
    event.preventDefault();
    if (event.reason.status !== 401) notice(event.reason.detail, 'error');
  }
});

boot().catch((error) => {
  clear(
      root,
      h('main', {class: 'center'}, h('h1', {text: 'Tavilor Vododa'}),
        h('p', {class: 'error', role: 'alert', text: error.detail || error.message}),
        h('button', {class: 'primary', onclick: () => location.reload()}, 'Yeniden dene')));
});
