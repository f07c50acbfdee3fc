/**
 * Counts the words of a text.
 * @param {string} text the text
 * @returns {Map<string, number>}
 */
export function countWords(text) {
  const counts = new Map();
  for (const word of text.toLowerCase().match(/[a-z']+/g) ?? []) {
    counts.set(word, (counts.get(word) || 0) + 1);
  }
  return counts;
}

class Counter {
  #total = 0;
  add(n = 1) {
    this.#total += n;
    return this;
  }
}

console.log(countWords("the cat and the hat"), new Counter().add(2), `done ${42}`);
