#pragma once
// A hash table from a pair of adjacent characters to a value, for the millions of pairs a large bank
// holds: open addressing in one flat array, so that a lookup is one or two cache lines and the table
// costs its slots and nothing more.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ado/memory_hints.h"

namespace ado {

// Two code points as one key (each fits in 21 bits).
inline std::uint64_t pairKey(char32_t first, char32_t second) { return std::uint64_t{first} << 21 | second; }

template <typename V>
class PairTable {
public:
    explicit PairTable(std::size_t expected = 1024) { rehash(std::bit_ceil(std::max<std::size_t>(16, expected * 2))); }

    // The value of key, or null.
    const V* find(std::uint64_t key) const {
        for (std::size_t at = home(key);; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (slot.key == key) return &slot.value;
            if (slot.key == kEmpty) return nullptr;
        }
    }
    V* find(std::uint64_t key) { return const_cast<V*>(static_cast<const PairTable&>(*this).find(key)); }

    // The value of key, made (value-initialised) when missing; added tells which.
    V& insert(std::uint64_t key, bool& added) {
        if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.size() * 2);
        for (std::size_t at = home(key);; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.key == key) {
                added = false;
                return slot.value;
            }
            if (slot.key == kEmpty) {
                slot.key = key;
                slot.value = V{};
                ++size_;
                added = true;
                return slot.value;
            }
        }
    }

    // Starts loading the place where key is looked for, for a lookup that comes a little later.
    void prefetch(std::uint64_t key) const { prefetchForRead(&slots_[home(key)]); }

    std::size_t size() const { return size_; }
    std::size_t memoryUsed() const { return slots_.capacity() * sizeof(Slot); }

    // Calls f(key, value) for every entry, in no particular order.
    template <typename F>
    void forEach(F&& f) {
        for (Slot& slot : slots_)
            if (slot.key != kEmpty) f(slot.key, slot.value);
    }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};  // no pair has this key
    struct Slot {
        std::uint64_t key;
        V value;
    };

    std::size_t home(std::uint64_t key) const { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }

    void rehash(std::size_t capacity) {
        std::vector<Slot> old(capacity, Slot{kEmpty, V{}});
        old.swap(slots_);
        mask_ = capacity - 1;
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(capacity));
        size_ = 0;
        for (const Slot& slot : old) {
            if (slot.key == kEmpty) continue;
            bool added = false;
            insert(slot.key, added) = slot.value;
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0, size_ = 0;
    unsigned shift_ = 64;
};

}  // namespace ado
