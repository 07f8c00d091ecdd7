// Input: the wheel and pinch zoom around the pointer, a drag or the arrow keys pan, + and -
// zoom around the middle, Home shows the whole recording; the pointer's place is reported for
// the readout. `to` maps the pointer's x within the element to a fraction of the plot.

export function attachInput(element, to, actions) {
  const pointers = new Map();
  let pinchDistance = 0;

  element.addEventListener('wheel', (event) => {
    event.preventDefault();
    const fraction = to(localX(event));
    if (event.shiftKey || Math.abs(event.deltaX) > Math.abs(event.deltaY)) {
      actions.panBy((event.deltaX || event.deltaY) / 1000);
      return;
    }
    // A trackpad's pinch comes as a wheel with ctrlKey, in finer steps.
    const factor = Math.exp(event.deltaY * (event.ctrlKey ? 0.01 : 0.0015));
    actions.zoomAt(factor, fraction);
  }, { passive: false });

  element.addEventListener('pointerdown', (event) => {
    if (event.target.closest('select')) return;
    element.focus({ preventScroll: true });
    element.setPointerCapture(event.pointerId);
    pointers.set(event.pointerId, localX(event));
    element.classList.add('dragging');
    if (pointers.size === 2) pinchDistance = spread(pointers);
  });
  element.addEventListener('pointermove', (event) => {
    actions.pointer(localX(event), localY(event));
    if (!pointers.has(event.pointerId)) return;
    const before = pointers.get(event.pointerId);
    pointers.set(event.pointerId, localX(event));
    if (pointers.size === 2) {
      const distance = spread(pointers);
      if (pinchDistance > 0 && distance > 0) actions.zoomAt(pinchDistance / distance, to(middle(pointers)));
      pinchDistance = distance;
    } else if (pointers.size === 1) {
      actions.panBy(-(to(localX(event)) - to(before)));
    }
  });
  const release = (event) => {
    pointers.delete(event.pointerId);
    pinchDistance = pointers.size === 2 ? spread(pointers) : 0;
    if (pointers.size === 0) element.classList.remove('dragging');
  };
  element.addEventListener('pointerup', release);
  element.addEventListener('pointercancel', release);
  element.addEventListener('pointerleave', () => actions.pointer(null, null));

  element.addEventListener('keydown', (event) => {
    if (event.target.closest('select')) return;
    const handled = {
      '+': () => actions.zoomAt(0.5, 0.5),
      '=': () => actions.zoomAt(0.5, 0.5),
      '-': () => actions.zoomAt(2, 0.5),
      _: () => actions.zoomAt(2, 0.5),
      ArrowLeft: () => actions.panBy(event.shiftKey ? -0.5 : -0.1),
      ArrowRight: () => actions.panBy(event.shiftKey ? 0.5 : 0.1),
      Home: () => actions.whole(),
    }[event.key];
    if (!handled) return;
    event.preventDefault();
    handled();
  });
}

// Places within the element, whatever child the pointer is over; y within its scrolled content.
function localX(event) {
  return event.clientX - event.currentTarget.getBoundingClientRect().left;
}

function localY(event) {
  const element = event.currentTarget;
  return event.clientY - element.getBoundingClientRect().top + element.scrollTop;
}

function spread(pointers) {
  const [a, b] = [...pointers.values()];
  return Math.abs(a - b);
}

function middle(pointers) {
  const [a, b] = [...pointers.values()];
  return (a + b) / 2;
}
