// Bytes that look like nothing and are the same on every run: the top byte
// of a linear congruential generator's state, for pictures and files of
// noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed) {}
    std::uint8_t Next() {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(m_state >> 24);
    }
    void Fill(std::uint8_t* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = Next();
    }

private:
    std::uint32_t m_state;
};

// `n` bytes of noise from `seed`.
inline std::vector<std::uint8_t> NoiseBytes(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(n);
    Noise(seed).Fill(bytes.data(), n);
    return bytes;
}
