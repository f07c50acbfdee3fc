// Counted copies of languages: the scanner's deserialize wrapped, one function per slot, since
// the runtime calls it with the scanner's payload alone and the wrapper must know whose
// deserialize to call.
#include "grammar/ScannerWork.h"

// The runtime's own description of a language's record (the same header every generated
// grammar compiles against), read only here.
#include "parser.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>

namespace brindle {

namespace {

using Deserialize = void (*)(void*, const char*, unsigned);

constexpr std::size_t kSlots = 256;

// The grammar's own deserialize of each slot in use; null where the slot is free. Written under
// the mutex before a copy using the slot is handed out, read by that copy's parses only.
std::array<Deserialize, kSlots> slotDeserialize{};
std::mutex slotsMutex;

thread_local std::uint64_t* currentCount = nullptr;

static_assert(kFullState <= TREE_SITTER_SERIALIZATION_BUFFER_SIZE);

template <std::size_t Slot>
void countedDeserialize(void* payload, const char* buffer, unsigned length) {
    if (currentCount != nullptr)
        *currentCount += stateUnits(length);
    slotDeserialize[Slot](payload, buffer, length);
}

template <std::size_t... Slot>
constexpr std::array<Deserialize, kSlots> deserializers(std::index_sequence<Slot...>) {
    return {&countedDeserialize<Slot>...};
}

constexpr std::array<Deserialize, kSlots> kCountedDeserialize =
    deserializers(std::make_index_sequence<kSlots>());

// The bytes of the record a language of this ABI version has: later versions added fields at
// its end, which the runtime reads only from languages of those versions.
std::size_t recordBytes(std::uint32_t version) {
    if (version >= 15)
        return sizeof(TSLanguage);
    if (version == 14)
        return offsetof(TSLanguage, name);
    return offsetof(TSLanguage, primary_state_ids);
}

} // namespace

void CountedLanguage::CopyDeleter::operator()(TSLanguage* copy) const {
    delete copy;
}

CountedLanguage::CountedLanguage(const TSLanguage* language) : original_(language) {
    if (language == nullptr)
        return;
    const std::uint32_t version = ts_language_abi_version(language);
    if (version < TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION ||
        version > TREE_SITTER_LANGUAGE_VERSION || language->external_scanner.deserialize == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(slotsMutex);
    std::size_t free = 0;
    while (free < kSlots && slotDeserialize[free] != nullptr)
        ++free;
    if (free == kSlots)
        return;
    std::unique_ptr<TSLanguage, CopyDeleter> copy(new TSLanguage{});
    std::memcpy(static_cast<void*>(copy.get()), static_cast<const void*>(language),
                recordBytes(version));
    slotDeserialize[free] = language->external_scanner.deserialize;
    copy->external_scanner.deserialize = kCountedDeserialize[free];
    slot = free;
    counted = std::move(copy);
}

CountedLanguage::~CountedLanguage() {
    if (!counted)
        return;
    counted.reset();
    const std::lock_guard<std::mutex> lock(slotsMutex);
    slotDeserialize[slot] = nullptr;
}

ScannerStateCount::ScannerStateCount(std::uint64_t& units) : previous(currentCount) {
    currentCount = &units;
}

ScannerStateCount::~ScannerStateCount() {
    currentCount = previous;
}

} // namespace brindle
