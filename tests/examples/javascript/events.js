// A tiny event emitter with once-handlers and a debounce helper.
'use strict';

/**
 * Calls fn at most once per `wait` milliseconds.
 * @param {Function} fn
 * @param {number} wait
 */
function debounce(fn, wait = 100) {
  let timer = null;
  return (...args) => {
    clearTimeout(timer);
    timer = setTimeout(() => fn.apply(this, args), wait);
  };
}

class Emitter {
  #handlers = new Map();

  on(name, handler) {
    const list = this.#handlers.get(name) ?? [];
    list.push(handler);
    this.#handlers.set(name, list);
    return () => this.off(name, handler);
  }

  once(name, handler) {
    const off = this.on(name, (...args) => {
      off();
      handler(...args);
    });
  }

  emit(name, ...args) {
    for (const handler of this.#handlers.get(name) || []) {
      handler(...args);
    }
    return this.#handlers.has(name);
  }

  off(name, handler) {
    const list = this.#handlers.get(name);
    if (!list) return;
    this.#handlers.set(name, list.filter((h) => h !== handler));
  }
}

const pattern = /^on[A-Z]\w*$/u;
const emitter = new Emitter();
emitter.once('ready', (when) => console.log(`ready at ${when}`, pattern.test('onReady')));
export { debounce, Emitter, emitter as default };
