// Start of the interface: what the server says decides between first set-up, sign-in and
// the signed-in screens. The questions to the server go out before the screens' modules
// are ready, so the two waits overlap.
import {ApiError, branch, get, on_session_end, org, token} from './api.js';
import {clear, h} from './dom.js';
import {install_error_reporting} from './report_errors.js';
import {is_local, profile, set_meta, set_profile} from './session.js';

const root = document.getElementById('app');
install_error_reporting();

let ui = null;

async function load_ui() {
  const [setup, signin, shell, dialog] = await Promise.all([
    import('./screens/setup.js'), import('./screens/signin.js'), import('./screens/shell.js'),
    import('./ui/dialog.js')
  ]);
  ui = {...setup, ...signin, ...shell, ...dialog};
}

function signed_in(user) {
  set_profile(user);
  ui.start_shell(root, sign_out);
}

function sign_out(message = '') {
  ui.stop_shell();
  token.clear();
  branch.clear();
  org.clear();
  set_profile(null);
  ui.show_signin(root, {message, on_signed_in: signed_in});
}

// The three questions of the start go out together: the mode, the shop computer's state
// (the cloud has none: 404) and, with a stored token, who is signed in.
function ask_server() {
  const status_request = get('/api/local/status').catch((error) => {
    if (error instanceof ApiError && error.status === 404) return null;
    throw error;
  });
  const me_request = token.get() ? get('/api/auth/me').catch((error) => error) : null;
  return Promise.all([get('/api/auth/meta'), status_request, me_request]);
}

async function boot() {
  const [[meta, status, me]] = await Promise.all([ask_server(), load_ui()]);
  set_meta(meta);
  if (is_local() && !status.setup_done) {
    ui.show_setup(
        root,
        () => ui.show_signin(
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
  if (event.reason instanceof ApiError && ui) {
    event.preventDefault();
    if (event.reason.status !== 401) ui.notice(event.reason.detail, 'error');
  }
});

boot().catch((error) => {
  clear(
      root,
      h('main', {class: 'center'}, h('h1', {text: 'Tavilor Vododa'}),
        h('p', {class: 'error', role: 'alert', text: error.detail || error.message}),
        h('button', {class: 'primary', onclick: () => location.reload()}, 'Yeniden dene')));
});
