// The signed-in frame: top bar with the screens the person may use, the operator's choice
// of organisation and branch choice on the cloud, the link to the cloud on the shop
// computer, sign-out, and the screen of the current route below it.
import {branch, get} from '../api.js';
import {clear, h} from '../dom.js';
import {parse_hash, ROUTES} from '../router.js';
import {can, denied_text, is_local, profile, set_profile} from '../session.js';
import {status_strip} from '../ui/dialog.js';
import {org_picker} from '../ui/org_picker.js';
import {close_groups_on_click_elsewhere_or_escape, screen_menu} from '../ui/screen_menu.js';
import {start_sync_indicator, stop_sync_indicator, sync_indicator} from '../ui/sync_indicator.js';

let unmount = null;
let listening = false;

export function allowed(route) {
  if (route.mode && (route.mode === 'local') !== is_local()) return false;
  if (route.role && profile().role !== route.role) return false;
  return !route.perm || [route.perm].flat().some(can);
}

function default_route() { return ROUTES.find(allowed); }

function branch_picker(user) {
  if (is_local() || user.branch_id || user.branches.length < 2) return null;
  if (!branch.get()) branch.set(user.branches[0].id);
  const select =
      h('select', {
        'aria-label': 'Şube',
        onchange: () => {
          branch.set(select.value);
          show_route(false);
        }
      },
        user.branches.map((b) => h('option', {value: b.id, text: b.name})));
  select.value = branch.get();
  return select;
}

function top_bar(user, sign_out, current) {
  return h(
      'header', {class: 'topbar'}, h('strong', {class: 'brand', text: user.org_name}),
      screen_menu(ROUTES.filter(allowed), current),
      user.role === 'superadmin' && !is_local() ? org_picker(() => show_route(false)) : null,
      branch_picker(user), is_local() ? sync_indicator() : null,
      h('span', {class: 'who'}, h('span', {text: user.name}), h('small', {text: user.role_label})),
      h('button', {type: 'button', class: 'muted-button', onclick: () => sign_out()}, 'Çıkış'));
}

// Each change of screen reads the profile again, so a changed role or a revoked sign-in
// shows at once; the first screen after sign-in uses the profile it was given.
async function show_route(refresh = true) {
  const root = shell.root;
  if (!profile()) return;
  if (refresh) set_profile(await get('/api/auth/me'));
  const user = profile();
  let parsed = parse_hash(location.hash);
  if (!parsed && default_route()) {
    history.replaceState(null, '', '#/' + default_route().path);
    parsed = parse_hash(location.hash);
  }
  const route = parsed ? parsed.route : null;
  if (unmount) unmount();
  unmount = null;
  const screen = h('main', {class: 'screen'});
  clear(root, top_bar(user, shell.sign_out, route), screen, shell.strip);
  if (!route) {
    screen.append(h('p', {class: 'muted', text: 'Bu hesapla kullanılabilecek bir ekran yok.'}));
    return;
  }
  if (!allowed(route)) {
    const perms = [route.perm || []].flat();
    const text =
        perms.length && !perms.some(can) ? denied_text(perms[0]) : 'Bu ekran burada kullanılamaz.';
    screen.append(h('p', {class: 'error', role: 'alert', text}));
    return;
  }
  document.title = route.title + ' · Tavilor Vododa';
  const module = await route.load();
  if (profile() !== user || !screen.isConnected) return;
  unmount = module.mount(screen, parsed.rest) || null;
}

// The status strip outlives changes of screen, so a notice given just before one stays.
const shell = {
  root: null,
  sign_out: null,
  strip: null
};

// Ends the current screen (its timers and key handlers) before the frame goes away.
export function stop_shell() {
  if (unmount) unmount();
  unmount = null;
  stop_sync_indicator();
}

export function start_shell(root, sign_out) {
  shell.root = root;
  shell.sign_out = sign_out;
  shell.strip = shell.strip || status_strip();
  if (!listening) {
    window.addEventListener('hashchange', () => show_route());
    close_groups_on_click_elsewhere_or_escape();
    listening = true;
  }
  if (is_local()) start_sync_indicator();
  show_route(false);
}
