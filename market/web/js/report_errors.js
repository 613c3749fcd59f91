// On the shop computer every fault the interface catches is sent to the server's crash
// reports: uncaught exceptions, rejected promises and API failures that are faults (no
// answer, 5xx, 422). Business refusals are shown to the person and are not faults.
import {on_failure} from './api.js';
import {is_local} from './session.js';

// The cloud has no crash reports; there, nothing is sent.
function send(report) {
  if (!is_local()) return;
  const body = JSON.stringify({...report, page: location.hash || location.pathname});
  // A report that cannot be delivered is dropped: there is nowhere left to report it.
  fetch('/api/local/ui-error', {
    method: 'POST',
    headers: {'Content-Type': 'application/json'},
    body,
  }).catch(() => {});
}

export function install_error_reporting() {
  window.addEventListener('error', (event) => {
    send({
      message: event.message || String(event.error),
      source: event.filename || '',
      line: event.lineno || null,
      stack: (event.error && event.error.stack) || '',
    });
  });
  window.addEventListener('unhandledrejection', (event) => {
    const reason = event.reason;
    if (reason && reason.name === 'ApiError')
      return;  // already reported by on_failure when a fault
    send({
      message: (reason && reason.message) || String(reason),
      source: 'promise',
      line: null,
      stack: (reason && reason.stack) || '',
    });
  });
  on_failure((error, method, path, cause) => {
    send({
      message: `API ${method} ${path}: ${error.status} ${error.detail}`,
      source: 'api',
      line: error.status,
      stack: (cause && cause.stack) || '',
    });
  });
}
