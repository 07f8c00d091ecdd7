// Time on the axis: tick steps that read well, in clock time and in seconds from the start.

const steps = [1e-3, 2e-3, 5e-3, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900,
  1800, 3600, 7200, 10800, 21600, 43200, 86400];

// The step between ticks that puts them at least `spacing` pixels apart.
export function tickStep(span, pixels, spacing = 90) {
  const wanted = (span * spacing) / Math.max(pixels, 1);
  return steps.find((s) => s >= wanted) ?? Math.ceil(wanted / 86400) * 86400;
}

// Ticks at round clock times: `startMs` is the clock time of t = 0.
export function ticks(from, to, step, startMs = 0) {
  const shift = ((startMs / 1000) % step + step) % step;
  const out = [];
  for (let t = Math.ceil((from + shift) / step - 1e-9) * step - shift; t < to && out.length < 500; t += step) out.push(t);
  return out;
}

function decimalsFor(step) {
  return step >= 1 ? 0 : Math.min(6, Math.ceil(-Math.log10(step) - 1e-9));
}

// "123.45 s" from the start.
export function secondsText(t, step) {
  return `${t.toFixed(decimalsFor(step))} s`;
}

const pad = (n, width = 2) => String(n).padStart(width, '0');

// The header's start ("2026-12-22T16:12:16.25", no time zone) as calendar fields in UTC, so that
// no local time zone shifts them.
export function parseStart(iso) {
  const m = /^(\d+)-(\d+)-(\d+)T(\d+):(\d+):(\d+)/.exec(iso);
  if (!m) return 0;
  return Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]);
}

// The clock time of `t` s after the start second: "16:12:30", with as many fraction digits as
// the step needs, and the date when `withDate`.
export function clockText(startMs, t, step, withDate = false) {
  const decimals = decimalsFor(step);
  const units = 10 ** decimals;
  const total = Math.round(((startMs / 1000) + t) * units);
  const seconds = Math.floor(total / units);
  const d = new Date(seconds * 1000);
  let text = `${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())}`;
  if (decimals > 0) text += `.${pad(total - seconds * units, decimals)}`;
  if (withDate) text = `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())} ${text}`;
  return text;
}
