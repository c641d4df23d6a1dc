// Keys of 96 bits for the caches that keep things by what they were made from.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A key of 96 bits from two independent hashes of every word added. Equal keys of
// unequal contents are as likely as guessing a 96-bit number, so the caches find
// what they keep without keeping or comparing what it was made from.
struct THashKey {
  uint64_t A = 0;
  uint32_t B = 0;
  friend bool operator==(const THashKey&, const THashKey&) = default;
};

class THasher {
 public:
  void Add(uint64_t v) {
    FA = Mix(FA ^ v, 0x9E3779B97F4A7C15ull);
    FB = Mix(FB + v, 0xC2B2AE3D27D4EB4Full);
  }
  void Add(double v) { Add(std::bit_cast<uint64_t>(v == 0 ? 0.0 : v)); }  // -0.0 and 0.0 make one key
  // The bytes eight at a time, then the rest with their count.
  void AddBytes(const char* bytes, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, bytes + i, 8);
      Add(w);
    }
    uint64_t tail = n;
    for (; i < n; ++i) tail = tail << 8 | uint8_t(bytes[i]);
    Add(tail);
  }
  THashKey Key() const { return {Mix(FA, 0xFF51AFD7ED558CCDull), uint32_t(Mix(FB ^ (FA >> 29), 0xC4CEB9FE1A85EC53ull))}; }

 private:
  static uint64_t Mix(uint64_t x, uint64_t m) {
    const unsigned __int128 p = static_cast<unsigned __int128>(x) * m;
    return uint64_t(p) ^ uint64_t(p >> 64);
  }
  uint64_t FA = 0x243F6A8885A308D3ull, FB = 0x13198A2E03707344ull;
};
