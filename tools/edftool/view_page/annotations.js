// The annotations as a list with search: a page at a time from the server, in onset order; a
// click jumps to one.
import { fetchAnnotations } from './data.js';

const pageSize = 200;

export function attachAnnotationList({ search, list, found, more, clock, jump, failed }) {
  let text = '';
  let loaded = 0;
  let asked = 0;  // answers to older searches are dropped

  async function load(reset) {
    if (reset) { loaded = 0; list.replaceChildren(); }
    const mine = ++asked;
    try {
      const answer = await fetchAnnotations({ text, offset: loaded, limit: pageSize });
      if (mine !== asked) return;
      for (const a of answer.items) list.append(item(a));
      loaded += answer.items.length;
      found.textContent = `${answer.total} annotation${answer.total === 1 ? '' : 's'}${text ? ` with “${text}”` : ''}`;
      more.hidden = loaded >= answer.total;
    } catch (error) {
      failed(error);
    }
  }

  function item(a) {
    const li = document.createElement('li');
    const when = document.createElement('span');
    when.className = 'when';
    when.textContent = clock(a.onset);
    li.append(when, document.createTextNode(a.text || '(no text)'));
    li.title = `${a.onset} s${a.duration ? `, ${a.duration} s long` : ''}`;
    li.dataset.onset = a.onset;
    li.addEventListener('click', () => {
      list.querySelector('.current')?.classList.remove('current');
      li.classList.add('current');
      jump(a);
    });
    return li;
  }

  let typing = 0;
  search.addEventListener('input', () => {
    clearTimeout(typing);
    typing = setTimeout(() => { text = search.value.trim(); load(true); }, 200);
  });
  more.addEventListener('click', () => load(false));
  return load(true);
}
