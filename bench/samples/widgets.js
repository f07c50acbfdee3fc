/**
 * A small widget toolkit: a registry of components, an event bus and template rendering.
 * @module widgets
 */

'use strict';

const DEFAULT_OPTIONS = { theme: 'light', animate: true, delay: 150 };
const ID_PATTERN = /^[a-z][a-z0-9-]*$/i;
const css = (strings, ...values) => strings.raw.join('');
const html = (strings, ...values) =>
  strings.reduce((out, part, i) => out + part + (i < values.length ? values[i] : ''), '');

/**
 * A minimal publish/subscribe bus.
 * @template T
 */
class EventBus {
  #handlers = new Map();

  /**
   * @param {string} name event name
   * @param {(payload: T) => void} handler called for each event
   * @returns {() => void} a function that removes the handler
   */
  on(name, handler) {
    const list = this.#handlers.get(name) ?? [];
    list.push(handler);
    this.#handlers.set(name, list);
    return () => this.off(name, handler);
  }

  off(name, handler) {
    const list = this.#handlers.get(name);
    if (!list) return;
    const index = list.indexOf(handler);
    if (index >= 0) list.splice(index, 1);
  }

  emit(name, payload) {
    for (const handler of this.#handlers.get(name) || []) {
      try {
        handler(payload);
      } catch (error) {
        console.error(`handler for ${name} failed:`, error);
      }
    }
  }
}

export class Widget {
  static count = 0;

  constructor(id, options = {}) {
    if (!ID_PATTERN.test(id)) {
      throw new TypeError(`invalid widget id "${id}"`);
    }
    this.id = id;
    this.options = { ...DEFAULT_OPTIONS, ...options };
    this.children = [];
    this.bus = new EventBus();
    Widget.count += 1;
  }

  get label() {
    return this.options.label || this.id.replace(/-/g, ' ');
  }

  add(child) {
    this.children.push(child);
    child.bus.on('change', (value) => this.bus.emit('change', { from: child.id, value }));
    return this;
  }

  style() {
    const { theme, delay } = this.options;
    return css`
      .widget-${this.id} {
        color: ${theme === 'dark' ? '#eee' : '#222'};
        transition: opacity ${delay}ms ease-in-out;
        margin: 0 auto;
      }
    `;
  }

  render(depth = 0) {
    const inner = this.children.map((child) => child.render(depth + 1)).join('\n');
    return html`<div class="widget widget-${this.id}" data-depth="${depth}">
      <span class="label">${this.label}</span>
      ${inner}
    </div>`;
  }
}

export async function loadWidgets(url, { retries = 3, signal } = {}) {
  let lastError = null;
  for (let attempt = 0; attempt < retries; attempt++) {
    try {
      const response = await fetch(url, { signal });
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      const data = await response.json();
      return data.widgets.map(({ id, ...options }) => new Widget(id, options));
    } catch (error) {
      lastError = error;
      await new Promise((resolve) => setTimeout(resolve, 2 ** attempt * 100));
    }
  }
  throw lastError;
}

export function debounce(fn, wait = DEFAULT_OPTIONS.delay) {
  let timer;
  return function debounced(...args) {
    clearTimeout(timer);
    timer = setTimeout(() => fn.apply(this, args), wait);
  };
}

// Sums the numeric values of a nested structure, skipping anything else.
export const total = (value) =>
  Array.isArray(value)
    ? value.reduce((sum, item) => sum + total(item), 0)
    : typeof value === 'number' && !Number.isNaN(value)
      ? value
      : value && typeof value === 'object'
        ? total(Object.values(value))
        : 0;
