/**
 * A first-in first-out queue.
 * @param {number} capacity the largest number of items
 */
class Queue {
  #items = [];

  constructor(capacity = 16) {
    this.capacity = capacity;
  }

  push(item) {
    if (this.#items.length >= this.capacity) throw new RangeError("full");
    this.#items.push(item);
  }

  get size() {
    return this.#items.length;
  }
}

const q = new Queue();
q.push(/ab+c/gi.test("xabbc") ? 'yes' : null);
export default Queue;
