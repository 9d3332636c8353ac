// The one vector layer: every compare of many bytes at once that the copy
// makes goes through one of these, and nothing else in the program names an
// instruction set's vectors. Each kind offers the same few operations on
// `Bytes`, a vector of kWidth bytes:
//
//   Load(at)             kWidth bytes from `at`, which need not be aligned
//   Splat(byte)          every lane `byte`
//   Equal(a, b)          all ones in each lane where a and b are the same, else 0
//   Greater(a, b)        all ones in each lane where a is greater, as signed bytes
//   Or(a, b), And(a, b)  lane by lane
//   Add(a, b)            lane by lane, wrapping
//   AndNot(a, b)         a and not b, lane by lane
//   Mask(v)              a bit for each lane whose top bit is set, lowest lane lowest
//
// Baseline is what every processor the program runs on has: SSE2 on x86
// (every 64-bit one, and the 32-bit Windows build asks for it), plain
// vectors of the compiler elsewhere. Avx2 is only ever used inside code
// built for it (VARNHOLM_AVX2_BEGIN ... END), and only once the processor
// has said it runs AVX2 (block_scan.h decides that, once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// VARNHOLM_PLAIN_VECTORS builds the baseline from plain vectors on x86 too,
// so that the build for processors without SSE2 can be tested here.
#if defined(__SSE2__) && !defined(VARNHOLM_PLAIN_VECTORS)
#define VARNHOLM_SSE2_BASELINE 1
#include <emmintrin.h>
#else
#define VARNHOLM_SSE2_BASELINE 0
#endif
// On every x86-64 system, and on 32-bit Windows, whose programs run on the
// same processors; not on 32-bit Linux, which is neither built nor tested
// here. For 64-bit Windows GCC does not align the stack for a 32-byte vector
// that a large function spills (for 32-bit it does), so both Windows builds
// have their assembler make every aligned vector move an unaligned one
// (cmake/mingw-w64.cmake), and a test reads each program for any left.
#if (defined(__x86_64__) || (defined(__i386__) && defined(_WIN32))) && !defined(VARNHOLM_PLAIN_VECTORS)
#include <immintrin.h>
#define VARNHOLM_HAS_AVX2_SCAN 1
#else
#define VARNHOLM_HAS_AVX2_SCAN 0
#endif

// Everything between these is built for AVX2, BMI1 and BMI2: every function
// defined there, template or not, may use their instructions. The copy loop
// built inside uses the BMI instructions for its bit work too.
#if defined(__clang__)
#define VARNHOLM_AVX2_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"avx2,bmi,bmi2\"))), apply_to = function)")
#define VARNHOLM_AVX2_END _Pragma("clang attribute pop")
#else
#define VARNHOLM_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,bmi2\")")
#define VARNHOLM_AVX2_END _Pragma("GCC pop_options")
#endif

namespace varnholm::vectors {

// 32 bytes moved at once, from and to any address: one move where the code
// is built for AVX, two elsewhere (a memcpy of 32 bytes is two moves even
// there, GCC tuned for processors of every kind). The copy's stretches
// between two names go out in these.
inline void Move32(char* out, const char* in)
{
    typedef char Bytes32 __attribute__((vector_size(32), aligned(1), may_alias));
    const Bytes32 bytes = *reinterpret_cast<const Bytes32*>(in);
    *reinterpret_cast<Bytes32*>(out) = bytes;
}

// Plain vectors of the compiler, for processors without SSE2; also built on
// x86 for the tests, which hold every kind to the same answers.
struct Portable {
    typedef char Bytes __attribute__((vector_size(16)));
    typedef std::int32_t Words __attribute__((vector_size(16)));
    static constexpr std::size_t kWidth = 16;

    static Bytes Load(const char* at)
    {
        Bytes bytes;
        std::memcpy(&bytes, at, sizeof bytes);
        return bytes;
    }
    static Bytes Splat(char byte) { return Bytes{} + byte; }
    static Bytes Equal(Bytes a, Bytes b) { return reinterpret_cast<Bytes>(a == b); }
    static Bytes Greater(Bytes a, Bytes b)
    {
        typedef signed char Signed __attribute__((vector_size(16)));
        return reinterpret_cast<Bytes>(reinterpret_cast<Signed>(a) > reinterpret_cast<Signed>(b));
    }
    static Bytes Or(Bytes a, Bytes b) { return a | b; }
    static Bytes And(Bytes a, Bytes b) { return a & b; }
    static Bytes Add(Bytes a, Bytes b) { return a + b; }
    static Bytes AndNot(Bytes a, Bytes b) { return a & ~b; }
    static std::uint32_t Mask(Bytes v)
    {
        std::uint32_t mask = 0;
        for (std::size_t lane = 0; lane < kWidth; ++lane) {
            mask |= static_cast<std::uint32_t>(static_cast<unsigned char>(v[lane]) >> 7) << lane;
        }
        return mask;
    }
    // The first `size` (8 or 4) bytes at `at`, the other lanes 0.
    static Bytes LoadLow(const char* at, std::size_t size)
    {
        Bytes bytes{};
        std::memcpy(&bytes, at, size);
        return bytes;
    }
    // Four 32-bit words, and a bit for each of them that equals `word`.
    static Bytes FourWords(const std::int32_t (&words)[4])
    {
        Bytes bytes;
        std::memcpy(&bytes, words, sizeof bytes);
        return bytes;
    }
    // The same for the four bytes at `at`, of which 16 may be read.
    static std::uint32_t SameWordsAt(const char* at, Bytes words)
    {
        std::int32_t word;
        std::memcpy(&word, at, sizeof word);
        return SameWords(word, words);
    }
    static std::uint32_t SameWords(std::int32_t word, Bytes words)
    {
        const Words same = reinterpret_cast<Words>(words) == (Words{} + word);
        std::uint32_t mask = 0;
        for (std::size_t lane = 0; lane < 4; ++lane) mask |= static_cast<std::uint32_t>(same[lane] & 1) << lane;
        return mask;
    }
};

#if VARNHOLM_SSE2_BASELINE
struct Sse2 {
    using Bytes = __m128i;
    static constexpr std::size_t kWidth = 16;

    static Bytes Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static Bytes Splat(char byte) { return _mm_set1_epi8(byte); }
    static Bytes Equal(Bytes a, Bytes b) { return _mm_cmpeq_epi8(a, b); }
    static Bytes Greater(Bytes a, Bytes b) { return _mm_cmpgt_epi8(a, b); }
    static Bytes Or(Bytes a, Bytes b) { return _mm_or_si128(a, b); }
    static Bytes And(Bytes a, Bytes b) { return _mm_and_si128(a, b); }
    static Bytes Add(Bytes a, Bytes b) { return _mm_add_epi8(a, b); }
    static Bytes AndNot(Bytes a, Bytes b) { return _mm_andnot_si128(b, a); }
    static std::uint32_t Mask(Bytes v) { return static_cast<std::uint16_t>(_mm_movemask_epi8(v)); }
    static Bytes LoadLow(const char* at, std::size_t size)
    {
        if (size == 8) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
        std::int32_t four;
        std::memcpy(&four, at, sizeof four);
        return _mm_cvtsi32_si128(four);
    }
    static Bytes FourWords(const std::int32_t (&words)[4])
    {
        return _mm_setr_epi32(words[0], words[1], words[2], words[3]);
    }
    static std::uint32_t SameWordsAt(const char* at, Bytes words)
    {
        const __m128i word = _mm_shuffle_epi32(Load(at), 0);
        return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(word, words))));
    }
    static std::uint32_t SameWords(std::int32_t word, Bytes words)
    {
        return static_cast<std::uint32_t>(
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_set1_epi32(word), words))));
    }
};
using Baseline = Sse2;
#else
using Baseline = Portable;
#endif

#if VARNHOLM_HAS_AVX2_SCAN
VARNHOLM_AVX2_BEGIN
struct Avx2 {
    using Bytes = __m256i;
    static constexpr std::size_t kWidth = 32;

    static Bytes Load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
    static Bytes Splat(char byte) { return _mm256_set1_epi8(byte); }
    static Bytes Equal(Bytes a, Bytes b) { return _mm256_cmpeq_epi8(a, b); }
    static Bytes Greater(Bytes a, Bytes b) { return _mm256_cmpgt_epi8(a, b); }
    static Bytes Or(Bytes a, Bytes b) { return _mm256_or_si256(a, b); }
    static Bytes And(Bytes a, Bytes b) { return _mm256_and_si256(a, b); }
    static Bytes Add(Bytes a, Bytes b) { return _mm256_add_epi8(a, b); }
    static Bytes AndNot(Bytes a, Bytes b) { return _mm256_andnot_si256(b, a); }
    static std::uint32_t Mask(Bytes v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
};
VARNHOLM_AVX2_END
#endif

}  // namespace varnholm::vectors
