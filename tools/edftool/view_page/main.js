// The viewer: what is shown (the stretch of time, each lane's scale), kept in step with the
// server's answers and drawn again whenever either changes.
import { attachAnnotationList } from './annotations.js';
import { fetchAnnotations, fetchRecording, fetchView, svgAddress } from './data.js';
import { drawView, layout, plotWidth, shownExtremes } from './draw.js';
import { attachInput } from './input.js';
import { laneRange, scaleChoices } from './scale.js';
import { clockText, parseStart, secondsText, tickStep } from './time_axis.js';

const $ = (id) => document.getElementById(id);
const chart = $('chart');
const canvas = $('canvas');
const ctx = canvas.getContext('2d');

let recording = null;
let start = 0;            // the start second, as milliseconds of a UTC calendar
let extent = { from: 0, to: 1 };
let shortest = 1e-3;      // the shortest stretch: a few samples of the fastest signal
let view = { from: 0, to: 1 };
let scales = [];          // per lane: 'auto', 'range' or 'low:high'
let answer = null;        // the last view answer
let answered = null;      // what it answered: { from, to, width }
let markers = [];
let drawn = [];
let drawnAnswer = null;
let size = { width: 0, height: 0, lane: 0 };
let pending = false;
let again = false;
let frame = 0;
let pointer = null;

function fail(error) {
  $('status').textContent = String(error.message ?? error);
  $('status').style.display = 'block';
}

function lanes() {
  return recording.signals.map((signal, i) => ({
    signal,
    top: layout.axisHeight + i * size.lane,
    height: size.lane,
    range: laneRange(scales[i], signal, shownExtremes(answer, i, view.from, view.to)),
  }));
}

function redraw() {
  frame = 0;
  drawn = drawView(ctx, size.width, size.height, { ...view, start, lanes: lanes() }, answer, markers);
  drawnAnswer = answer;
  showReadout();
}

function schedule() {
  if (!frame) frame = requestAnimationFrame(redraw);
}

// One request at a time; changes meanwhile ask again once it is answered.
async function refresh() {
  if (pending) { again = true; return; }
  pending = true;
  const asked = { from: view.from, to: view.to, width: plotWidth(size.width) };
  try {
    const [lanesAnswer, markersAnswer] = await Promise.all([
      fetchView(asked.from, asked.to, asked.width),
      fetchAnnotations({ from: asked.from, to: asked.to, limit: 300, spread: true }),
    ]);
    answer = lanesAnswer;
    answered = asked;
    markers = markersAnswer.items;
  } catch (error) {
    fail(error);
  }
  pending = false;
  schedule();
  if (again) { again = false; refresh(); }
}

function setView(from, to) {
  let span = Math.min(Math.max(to - from, shortest), extent.to - extent.from);
  let first = Math.min(Math.max(from, extent.from), extent.to - span);
  if (!(span > 0)) span = shortest;
  if (!Number.isFinite(first)) first = extent.from;
  view = { from: first, to: first + span };
  schedule();
  refresh();
}

const actions = {
  zoomAt(factor, fraction) {
    const span = view.to - view.from;
    const at = view.from + fraction * span;
    const next = Math.min(Math.max(span * factor, shortest), extent.to - extent.from);
    setView(at - fraction * next, at - fraction * next + next);
  },
  panBy(fraction) {
    const shift = fraction * (view.to - view.from);
    setView(view.from + shift, view.to + shift);
  },
  whole() { setView(extent.from, extent.to); },
  pointer(x, y) {
    pointer = x === null ? null : { x, y };
    showReadout();
  },
};

function laneAt(y) {
  const i = Math.floor((y - layout.axisHeight) / size.lane);
  return i >= 0 && i < recording.signals.length ? i : -1;
}

// The time and the value under the pointer.
function showReadout() {
  const readout = $('readout');
  const x = pointer ? pointer.x - layout.labelWidth : -1;
  const width = plotWidth(size.width);
  const lane = pointer ? laneAt(pointer.y) : -1;
  if (!pointer || x < 0 || x >= width) { readout.style.display = 'none'; return; }
  const span = view.to - view.from;
  const t = view.from + ((x + 0.5) / width) * span;
  const step = tickStep(span, width, 1);
  let text = `${clockText(start, t, step, true)}\n${secondsText(t, step)}`;
  if (lane >= 0 && drawn[lane]) {
    const signal = recording.signals[lane];
    const value = valueAt(drawn[lane], Math.floor(x), t, signal.decimals);
    if (value !== null) text += `\n${signal.label}: ${value} ${signal.unit}`;
  }
  readout.textContent = text;
  readout.style.display = 'block';
  readout.style.left = `${Math.min(pointer.x + 14, size.width - 220)}px`;
  readout.style.top = `${pointer.y + 14}px`;
}

function valueAt(lane, column, t, decimals) {
  const c = lane.columns.get(column);
  if (c) return c.min === c.max ? c.min.toFixed(decimals) : `${c.min.toFixed(decimals)} .. ${c.max.toFixed(decimals)}`;
  let nearest = null;
  for (const s of lane.samples) if (!nearest || Math.abs(s.t - t) < Math.abs(nearest.t - t)) nearest = s;
  return nearest ? nearest.v.toFixed(decimals) : null;
}

function layoutLanes() {
  const labels = $('lanes');
  labels.replaceChildren();
  recording.signals.forEach((signal, i) => {
    const div = document.createElement('div');
    div.className = 'lane';
    div.style.top = `${layout.axisHeight + i * size.lane + 4}px`;
    const name = document.createElement('div');
    name.className = 'name';
    name.textContent = signal.label || `signal ${signal.number}`;
    name.title = name.textContent;
    const what = document.createElement('div');
    what.className = 'what';
    what.textContent = `${signal.unit || 'no unit'} · ${+signal.rate.toPrecision(6)} Hz`;
    const select = document.createElement('select');
    select.setAttribute('aria-label', `scale of ${name.textContent}`);
    for (const choice of scaleChoices(signal)) select.append(new Option(choice.text, choice.key));
    select.value = scales[i];
    select.addEventListener('change', () => { scales[i] = select.value; schedule(); });
    div.append(name, what, select);
    labels.append(div);
  });
}

function resize() {
  const count = recording.signals.length;
  // A canvas taller than about 32,000 px is not drawn: many lanes get less room each.
  const least = Math.min(layout.minLaneHeight, Math.floor(30000 / Math.max(count, 1)));
  const lane = Math.max(least, Math.floor((chart.clientHeight - layout.axisHeight) / Math.max(count, 1)));
  const width = chart.clientWidth;
  size = { width, height: layout.axisHeight + count * lane, lane };
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.round(width * ratio);
  canvas.height = Math.round(size.height * ratio);
  canvas.style.width = `${width}px`;
  canvas.style.height = `${size.height}px`;
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  layoutLanes();
  schedule();
  refresh();
}

function saveView() {
  const link = document.createElement('a');
  link.href = svgAddress(view.from, view.to, 1400);
  link.download = `${recording.file.split('/').pop().replace(/\.[^.]*$/, '')}-${view.from.toFixed(3)}-${view.to.toFixed(3)}.svg`;
  document.body.append(link);
  link.click();
  link.remove();
}

function jumpTo(annotation) {
  const span = Math.min(view.to - view.from, 30);
  const middle = annotation.onset + (annotation.duration || 0) / 2;
  setView(middle - span / 2, middle + span / 2);
}

async function start_viewer() {
  recording = await fetchRecording();
  start = parseStart(recording.start);
  const name = recording.file.split('/').pop();
  document.title = `${name} · edftool view`;
  $('title').textContent = name;
  $('subtitle').textContent = `${recording.type} · started ${recording.start_text} · ${recording.length}`;
  extent = { from: recording.start_seconds, to: Math.max(recording.end_seconds, recording.start_seconds + 1e-6) };
  const fastest = Math.max(...recording.signals.map((s) => s.rate), 1);
  shortest = Math.min(8 / fastest, extent.to - extent.from);
  scales = recording.signals.map(() => 'auto');
  view = { ...extent };
  attachInput(chart, (x) => (x - layout.labelWidth) / plotWidth(size.width), actions);
  $('zoom-in').addEventListener('click', () => actions.zoomAt(0.5, 0.5));
  $('zoom-out').addEventListener('click', () => actions.zoomAt(2, 0.5));
  $('whole').addEventListener('click', () => actions.whole());
  $('save').addEventListener('click', saveView);
  new ResizeObserver(resize).observe(chart);
  resize();
  chart.focus({ preventScroll: true });
  await attachAnnotationList({
    search: $('search'), list: $('annotations'), found: $('found'), more: $('more'),
    clock: (t) => clockText(start, t, 1), jump: jumpTo, failed: fail,
  });
}

// What a test reads of the page: whether it shows what it was asked, and what each lane drew.
window.tqedfViewer = {
  ready: () => !pending && !again && !frame && answer !== null && drawnAnswer === answer && answered !== null &&
    answered.from === view.from && answered.to === view.to && answered.width === plotWidth(size.width),
  view: () => ({ ...view }),
  plot: () => ({ left: layout.labelWidth, width: plotWidth(size.width), ratio: window.devicePixelRatio || 1 }),
  lane: (i) => ({ top: layout.axisHeight + i * size.lane, height: size.lane, mode: answer?.lanes[i]?.mode }),
  column: (i, x) => drawn[i]?.columns.get(x) ?? null,
  samples: (i) => drawn[i]?.samples ?? [],
  yOf: (i, v) => drawn[i].y(v),
  setView,
};

start_viewer().catch(fail);
