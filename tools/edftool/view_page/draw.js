// Drawing on the canvas: the time axis (clock time and seconds from the start), the annotation
// markers on it and across the lanes, and each signal in its lane, from the min and max of
// every pixel column or from its samples. Returns what it drew, per lane, in values.
import { clockText, secondsText, ticks, tickStep } from './time_axis.js';

export const layout = { labelWidth: 176, rightPad: 14, axisHeight: 52, minLaneHeight: 72 };

const colors = { trace: '#1f4e9a', grid: '#ececec', axis: '#444', marker: '#d08000', gap: '#f7f7f7' };

export function plotWidth(cssWidth) {
  return Math.max(50, Math.floor(cssWidth - layout.labelWidth - layout.rightPad));
}

// The extremes of one lane of a view answer within [from, to) s.
export function shownExtremes(answer, lane, from, to) {
  const data = answer?.lanes[lane];
  if (!data) return null;
  let low = Infinity;
  let high = -Infinity;
  if (data.mode === 'samples') {
    for (const s of data.segments) {
      s.values.forEach((v, i) => {
        const t = s.t0 + i * s.dt;
        if (t >= from && t < to) { low = Math.min(low, v); high = Math.max(high, v); }
      });
    }
  } else {
    const span = (answer.to - answer.from) / answer.width;
    for (let c = 0; c < answer.width; c++) {
      const t = answer.from + (c + 0.5) * span;
      if (t < from || t >= to || data.min[c] === null) continue;
      low = Math.min(low, data.min[c]);
      high = Math.max(high, data.max[c]);
    }
  }
  return low <= high ? { low, high } : null;
}

// Everything, for the view `view` = { from, to, start, lanes: [{ signal, range, top, height }] }.
export function drawView(ctx, cssWidth, cssHeight, view, answer, markers) {
  const left = layout.labelWidth;
  const width = plotWidth(cssWidth);
  const x = (t) => left + ((t - view.from) / (view.to - view.from)) * width;
  ctx.clearRect(0, 0, cssWidth, cssHeight);
  ctx.font = '11px system-ui, sans-serif';
  const step = tickStep(view.to - view.from, width);
  drawAxis(ctx, view, step, x, cssHeight);
  const drawn = view.lanes.map((lane, i) => drawLane(ctx, lane, answer?.lanes[i], answer, x, left, width));
  drawMarkers(ctx, markers, x, left, width, cssHeight);
  return drawn;
}

function drawAxis(ctx, view, step, x, cssHeight) {
  ctx.fillStyle = colors.axis;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'top';
  for (const t of ticks(view.from, view.to, step, view.start)) {
    const px = Math.round(x(t)) + 0.5;
    ctx.fillStyle = colors.grid;
    ctx.fillRect(px - 0.5, layout.axisHeight, 1, cssHeight - layout.axisHeight);
    ctx.fillStyle = colors.axis;
    ctx.fillText(clockText(view.start, t, step), px, 4);
    ctx.fillText(secondsText(t, step), px, 18);
  }
  ctx.fillStyle = colors.axis;
  ctx.textAlign = 'left';
  ctx.fillText('clock', 6, 4);
  ctx.fillText('from start', 6, 18);
  ctx.fillRect(layout.labelWidth, layout.axisHeight - 1, ctx.canvas.width, 1);
}

function drawMarkers(ctx, markers, x, left, width, cssHeight) {
  ctx.textAlign = 'left';
  ctx.textBaseline = 'top';
  let freeFrom = -Infinity;
  // Dense markers keep to the axis, so that the lanes stay readable.
  const across = markers.length * 8 < width;
  for (const m of markers) {
    const px = Math.round(x(m.onset)) + 0.5;
    if (px < left || px > left + width) continue;
    ctx.fillStyle = 'rgba(208, 128, 0, 0.12)';
    if (m.duration && across) ctx.fillRect(px, layout.axisHeight, Math.max(1, x(m.onset + m.duration) - px), cssHeight - layout.axisHeight);
    ctx.fillStyle = colors.marker;
    ctx.fillRect(px - 0.5, 32, 1, across ? cssHeight - 32 : layout.axisHeight - 32);
    ctx.beginPath();
    ctx.moveTo(px - 4, 32);
    ctx.lineTo(px + 4, 32);
    ctx.lineTo(px, 38);
    ctx.fill();
    if (px > freeFrom) {
      const text = m.text.length > 28 ? `${m.text.slice(0, 27)}…` : m.text;
      ctx.fillText(text, px + 5, 34);
      freeFrom = px + 5 + ctx.measureText(text).width + 6;
    }
  }
}

// 1, 2 or 5 times a power of ten, at least `wanted`.
function roundStep(wanted) {
  if (!(wanted > 0)) return 0;
  const power = 10 ** Math.floor(Math.log10(wanted));
  return [1, 2, 5, 10].map((m) => m * power).find((s) => s >= wanted);
}

function drawLane(ctx, lane, data, answer, x, left, width) {
  const { top, height, range } = lane;
  const y = (v) => top + 12 + (1 - (v - range.low) / (range.high - range.low || 1)) * (height - 24);
  // The gaps between the signal's runs (an EDF+D file), shaded: no sample was taken there.
  const runs = lane.signal.runs;
  ctx.fillStyle = colors.gap;
  for (let i = 1; i < runs.length; i++) {
    const from = Math.max(x(runs[i - 1][1]), left);
    const to = Math.min(x(runs[i][0]), left + width);
    if (to > from) ctx.fillRect(from, top, to - from, height);
  }
  ctx.fillStyle = colors.grid;
  ctx.fillRect(left, top + height - 0.5, width, 1);
  ctx.fillStyle = colors.axis;
  ctx.textAlign = 'right';
  ctx.textBaseline = 'middle';
  ctx.fillText(String(+range.high.toPrecision(4)), left - 4, y(range.high));
  ctx.fillText(String(+range.low.toPrecision(4)), left - 4, y(range.low));
  // A grid of round values between them.
  const step = roundStep((range.high - range.low) / 4);
  for (let v = Math.ceil(range.low / step) * step; step > 0 && v < range.high; v += step) {
    const py = Math.round(y(v)) + 0.5;
    ctx.fillStyle = colors.grid;
    ctx.fillRect(left, py - 0.5, width, 1);
    if (Math.abs(py - y(range.high)) < 12 || Math.abs(py - y(range.low)) < 12) continue;
    ctx.fillStyle = '#888';
    ctx.fillText(String(+v.toPrecision(6)), left - 4, py);
  }
  const drawn = { y, columns: new Map(), samples: [] };
  if (!data) return drawn;
  ctx.save();
  ctx.beginPath();
  ctx.rect(left, top, width, height);
  ctx.clip();
  ctx.fillStyle = colors.trace;
  ctx.strokeStyle = colors.trace;
  if (data.mode === 'samples') drawSamples(ctx, data, x, y, left, width, drawn);
  else drawColumns(ctx, data, answer, x, y, left, width, drawn);
  ctx.restore();
  return drawn;
}

// One bar per column from its max to its min, stretched to meet the column before, so that a
// steep edge stays joined.
function drawColumns(ctx, data, answer, x, y, left, width, drawn) {
  const span = (answer.to - answer.from) / answer.width;
  let previous = null;
  for (let c = 0; c < answer.width; c++) {
    if (data.min[c] === null) { previous = null; continue; }
    const px = Math.floor(x(answer.from + (c + 0.5) * span));
    if (px < left || px >= left + width) { previous = null; continue; }
    let high = y(data.max[c]);
    let low = y(data.min[c]);
    drawn.columns.set(px - left, { min: data.min[c], max: data.max[c] });
    if (previous) { high = Math.min(high, previous.low); low = Math.max(low, previous.high); }
    ctx.fillRect(px, Math.floor(high), 1, Math.max(1, Math.ceil(low) - Math.floor(high)));
    previous = { high: y(data.max[c]), low: y(data.min[c]) };
  }
}

function drawSamples(ctx, data, x, y, left, width, drawn) {
  ctx.lineWidth = 1.25;
  for (const s of data.segments) {
    ctx.beginPath();
    s.values.forEach((v, i) => {
      const t = s.t0 + i * s.dt;
      const px = x(t);
      if (i === 0) ctx.moveTo(px, y(v)); else ctx.lineTo(px, y(v));
      if (px >= left && px < left + width) drawn.samples.push({ t, v });
    });
    ctx.stroke();
    // Each sample marked once they are far enough apart to be told apart.
    if (s.values.length > 1 && x(s.t0 + s.dt) - x(s.t0) >= 6) {
      s.values.forEach((v, i) => {
        ctx.beginPath();
        ctx.arc(x(s.t0 + i * s.dt), y(v), 2.2, 0, 2 * Math.PI);
        ctx.fill();
      });
    }
  }
}
