"""Word counts of a text."""
import re
from collections import Counter


class Words:
    pattern = re.compile(r"[a-z]+")

    def __init__(self, text: str) -> None:
        self.counts = Counter(self.pattern.findall(text.lower()))

    def top(self, n=3):
        # The n most common words, most common first.
        return [w for w, _ in self.counts.most_common(n)]


if __name__ == "__main__":
    print(Words("a b a c b a").top(2), 0x1F, 3.5, None, True)
