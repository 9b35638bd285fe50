#pragma once
// The code of a group of touching specials: the product of their kinds, which are primes
// (rocket 2 and 3, TNT 5, UFO 7; a plain cell is 1). The product is a 32-bit value that wraps
// on overflow (a group of twelve UFOs already does), and the rules only ever compare the
// wrapped signed value: equal to one kind, divisible by 7, divisible by 25.
#include <cstdint>

#include "board/BlockTypes.h"

class SpecialCombineCode {
public:
    // a × b, wrapped to 32 bits. Computed unsigned: signed overflow is undefined.
    static std::int32_t Multiply(std::int32_t a, std::int32_t b);
    static std::int32_t Multiply(std::int32_t a, SPECIAL_BLOCK_TYPE kind) { return Multiply(a, ToInt(kind)); }

    // The special stood alone.
    static bool IsSingle(std::int32_t code, SPECIAL_BLOCK_TYPE kind) { return code == ToInt(kind); }
    static bool HasUFO(std::int32_t code) { return code % 7 == 0; }
    // At least two TNTs and no UFO: the tapped TNT carries a double-TNT blast.
    static bool IsTNTxTNT(std::int32_t code) { return code % 25 == 0 && !HasUFO(code); }
};
