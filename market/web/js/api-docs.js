// A small interactive page over the API description: every route with a form to try it.

function element(tag, attributes = {}, children = []) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === 'text') node.textContent = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

function field(labelText, input) {
  return [element('label', { text: labelText }), input];
}

function fillPath(path, inputs) {
  return path.replace(/\{([^}]+)\}/g, (_, name) => encodeURIComponent(inputs[name].value));
}

async function send(method, path, inputs, query, body, token, output) {
  const headers = {};
  if (token.value) headers.Authorization = 'Bearer ' + token.value;
  const options = { method, headers };
  if (body && body.value.trim()) {
    headers['Content-Type'] = 'application/json';
    options.body = body.value;
  }
  const url = fillPath(path, inputs) + (query.value ? '?' + query.value : '');
  output.textContent = '…';
  try {
    const reply = await fetch(url, options);
    const text = await reply.text();
    let shown = text;
    try { shown = JSON.stringify(JSON.parse(text), null, 2); } catch (_) { /* not JSON */ }
    output.textContent = reply.status + ' ' + reply.statusText + '\n\n' + shown;
  } catch (error) {
    output.textContent = 'İstek gönderilemedi: ' + error;
  }
}

function routeCard(path, method, operation, token) {
  const inputs = {};
  const form = element('div');
  for (const parameter of operation.parameters || []) {
    inputs[parameter.name] = element('input', { placeholder: parameter.name });
    form.append(...field(parameter.name, inputs[parameter.name]));
  }
  const query = element('input', { placeholder: 'limit=10&q=...' });
  form.append(...field('Sorgu', query));
  let body = null;
  if (operation.requestBody) {
    body = element('textarea', { rows: '5', placeholder: '{}' });
    form.append(...field('Gövde (JSON)', body));
  }
  const output = element('pre');
  const button = element('button', { type: 'button', text: 'Gönder' });
  button.addEventListener('click', () =>
    send(method.toUpperCase(), path, inputs, query, body, token, output));
  form.append(button, output);
  const summary = element('summary', {}, [
    element('span', { class: 'method', text: method.toUpperCase() }),
    path + ' — ' + (operation.summary || ''),
  ]);
  return element('details', { class: 'route' }, [summary, form]);
}

async function main() {
  const root = document.getElementById('api-docs');
  const description = await (await fetch('/api/_openapi.json')).json();
  const token = element('input', { placeholder: 'Erişim anahtarı (isteğe bağlı)' });
  root.replaceChildren(
    element('h1', { text: description.info.title + ' API ' + description.info.version }),
    ...field('Erişim anahtarı', token));
  for (const [path, operations] of Object.entries(description.paths)) {
    for (const [method, operation] of Object.entries(operations)) {
      root.append(routeCard(path, method, operation, token));
    }
  }
}

main();
