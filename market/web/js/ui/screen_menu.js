// The top bar's menu: the screens a person may use, in the groups a shop thinks in. A group
// opens a list of its screens; a group with one screen is that screen's link, a group with
// none is left out. One group is open at a time; a click elsewhere or Escape closes it. The
// menu takes no keys but Escape while a group is open, so the till's F-keys and scan field
// work as before.
import {h} from '../dom.js';
import {MENU, navigate} from '../router.js';

function screen_link(route, current) {
  return h('a', {
    href: '#/' + route.path,
    'aria-current': route === current ? 'page' : null,
    text: route.title,
    // The menu item of the screen in view starts that screen afresh.
    onclick: (event) => {
      event.preventDefault();
      navigate(route.path);
    }
  });
}

function group(title, routes, current) {
  if (routes.length === 1) return screen_link(routes[0], current);
  return h(
      'details', {class: routes.includes(current) ? 'current' : null}, h('summary', {text: title}),
      h('div', {class: 'menu-list'}, routes.map((route) => screen_link(route, current))));
}

// `routes` are the routes the person may use; `current` is the route in view, or null.
export function screen_menu(routes, current) {
  return h('nav', {'aria-label': 'Ekranlar'}, MENU.map((title) => {
    const members = routes.filter((route) => route.menu === title);
    return members.length ? group(title, members, current) : null;
  }));
}

function open_groups() { return document.querySelectorAll('.topbar nav details[open]'); }

function close_on_click(event) {
  for (const open of open_groups())
    if (!open.contains(event.target)) open.open = false;
}

// Escape from inside a group leaves the focus on its title and goes no further; from
// elsewhere (the till's scan field) it also reaches that field.
function close_on_escape(event) {
  if (event.key !== 'Escape') return;
  for (const open of open_groups()) {
    open.open = false;
    if (open.contains(document.activeElement)) {
      open.querySelector('summary').focus();
      event.stopPropagation();
    }
  }
}

// Once per page: the menu is rebuilt with every change of screen, the listeners stay.
export function close_groups_on_click_elsewhere_or_escape() {
  document.addEventListener('click', close_on_click);
  document.addEventListener('keydown', close_on_escape, true);
}
