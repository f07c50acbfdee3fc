// Counts the words of the lines it is given.
package org.example.words;

import java.util.HashMap;
import java.util.Map;

/** A word counter that ignores case. */
public final class WordCounter {
    private static final int MAX_WORDS = 10_000;
    private final Map<String, Integer> counts = new HashMap<>();

    @Override
    public String toString() {
        return "WordCounter(" + counts.size() + ")";
    }

    public void add(String line) {
        for (String word : line.toLowerCase().split("\\s+")) {
            if (counts.size() >= MAX_WORDS) {
                return;
            }
            counts.merge(word, 1, Integer::sum);
        }
    }

    public static void main(String[] args) {
        WordCounter counter = new WordCounter();
        counter.add("the cat and the hat");
        System.out.println(counter + " " + 3.5f + " " + true + " " + null + 'c');
    }
}
