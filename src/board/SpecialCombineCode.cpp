#include "board/SpecialCombineCode.h"

std::int32_t SpecialCombineCode::Multiply(std::int32_t a, std::int32_t b) {
    // Unsigned arithmetic wraps modulo 2^32, and the conversion back is modular since C++20.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
