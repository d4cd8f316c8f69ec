// Deterministic varied values for every field type, so that each record can be filled and sent
// through a round trip; the per-record filling is generated from the schema.
#pragma once

#include "game/protocol/codec/PaxStructBase.h"

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

class ValueSource {
public:
    explicit ValueSource(uint32_t seed) : _random(seed) {}

    void fill(bool& value) { value = pick(2) == 1; }

    // Width boundaries come up often: they are where the encoding changes.
    template <std::integral T>
    void fill(T& value)
    {
        static const int64_t edges[] = {0, 1, -1, 127, 128, -128, -129, 255, 32767, 32768, -32768, -32769,
                                        65535, 2147483647LL, 2147483648LL, -2147483648LL, -2147483649LL,
                                        4294967295LL, INT64_MAX, INT64_MIN};
        const int64_t wide = pick(3) == 0 ? static_cast<int64_t>(_random()) << pick(40)
                                          : edges[pick(std::size(edges))];
        value = static_cast<T>(wide);
    }

    void fill(std::string& value)
    {
        static const uint32_t lengths[] = {0, 1, 9, 255, 256, 600};
        value.resize(lengths[pick(std::size(lengths))]);
        for (char& c : value)
            c = static_cast<char>(pick(256));
    }

    void fill(std::vector<int8_t>& value)
    {
        value.resize(pick(40));
        for (int8_t& b : value)
            b = static_cast<int8_t>(pick(256));
    }

    // Grown one element at a time: GCC 12 at -O3 reports a write past the end inside
    // vector::resize's default construction of records (a false positive of that compiler).
    template <typename T>
    void fill(std::vector<T>& value)
    {
        value.clear();
        for (uint32_t n = pick(4); n > 0; --n)
            fill(value.emplace_back());
    }

    template <typename K, typename V>
    void fill(std::map<K, V>& value)
    {
        value.clear();
        for (uint32_t i = pick(4); i > 0; --i) {
            K key{};
            fill(key);
            fill(value[key]);
        }
    }

    // Found by argument-dependent lookup in the records' namespace.
    template <zolt::PaxStruct T>
    void fill(T& record)
    {
        fillRecord(record, *this);
    }

private:
    uint32_t pick(uint64_t bound) { return static_cast<uint32_t>(_random() % bound); }

    std::mt19937 _random;
};
