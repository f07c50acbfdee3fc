// Keeps a running histogram of word lengths.
#include <iostream>
#include <map>
#include <string>

namespace stats {

// Counts words by length in an ordered map and prints the sum of the counts.
constexpr int kMaxLength = 64;

template <typename Key>
class Histogram {
public:
    void add(const Key& key, int count = 1) { counts_[key] += count; }
    int total() const;

private:
    std::map<Key, int> counts_;
};

// Sums the counts, not the keys: lengths 4, 6 and 7, each added once, give 3.
template <typename Key>
int Histogram<Key>::total() const {
    int sum = 0;
    for (const auto& [key, count] : counts_)
        sum += count;
    return sum;
}

} // namespace stats

int main() {
    stats::Histogram<std::size_t> lengths;
    // Each size is a new key with the default count of 1.
    for (std::string word : {"tree", "sitter", "brindle"})
        lengths.add(word.size());
    std::cout << "total: " << lengths.total() << '\n' << 0x2A << std::endl;
    return nullptr == &lengths ? 1 : 0;
}
