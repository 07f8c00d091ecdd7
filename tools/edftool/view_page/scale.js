// A lane's amplitude: automatic (what the lane shows), the signal's full physical range, or a
// fixed scale for its unit (0-200 mmHg for pressure).

const unitScales = {
  mmHg: [[0, 200], [0, 300], [-10, 50]],
  mV: [[-1, 1], [-5, 5]],
  uV: [[-50, 50], [-200, 200]],
  'µV': [[-50, 50], [-200, 200]],
  V: [[-1, 1], [-5, 5]],
  '%': [[0, 100]],
  bpm: [[0, 200]],
};

export function scaleChoices(signal) {
  const choices = [{ key: 'auto', text: 'automatic' },
    { key: 'range', text: `full range ${signal.physical_min} .. ${signal.physical_max}` }];
  for (const [low, high] of unitScales[signal.unit] ?? []) choices.push({ key: `${low}:${high}`, text: `${low} .. ${high} ${signal.unit}` });
  return choices;
}

// The values a lane spans, bottom to top, for its chosen scale and the extremes it shows.
export function laneRange(key, signal, shown) {
  if (key === 'range') return { low: signal.physical_min, high: signal.physical_max };
  if (key !== 'auto') {
    const [low, high] = key.split(':').map(Number);
    return { low, high };
  }
  if (!shown || !(shown.low <= shown.high)) return { low: signal.physical_min, high: signal.physical_max };
  const margin = (shown.high - shown.low) * 0.08 || Math.max(Math.abs(shown.high) * 0.1, 1e-9);
  return { low: shown.low - margin, high: shown.high + margin };
}
