// Data fetching: the server's answers for this recording. Addresses are relative, so that they
// keep the token in the page's own path.

async function getJSON(path, params) {
  const query = new URLSearchParams(params).toString();
  const response = await fetch(query ? `${path}?${query}` : path, { cache: 'no-store' });
  if (!response.ok) throw new Error(`${path}: ${response.status} ${await response.text()}`);
  return response.json();
}

export function fetchRecording() {
  return getJSON('api/recording');
}

// Per signal, the min and max of every pixel column of [from, to) s, or the samples themselves.
export function fetchView(from, to, width) {
  return getJSON('api/view', { from, to, width });
}

// { total, offset, items: [{ index, onset, duration, text }] } in onset order.
export function fetchAnnotations({ text = '', from = 0, to = 0, offset = 0, limit = 200, spread = false }) {
  return getJSON('api/annotations', { q: text, from, to, offset, limit, spread: spread ? 1 : 0 });
}

export function svgAddress(from, to, width) {
  return `api/svg?${new URLSearchParams({ from, to, width })}`;
}
