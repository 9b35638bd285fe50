/*
 * Converts between UTC microseconds since 1970 and one 64-bit word with the tick count in the low
 * bits and the kind above it. Pack and UtcMicros are inverses for moments within the clamped
 * range. The bit work is done unsigned because the Local kind occupies the sign bit.
 */
#include "core/PackedDateTime.h"

#include <algorithm>

#include "core/NumberText.h"
#include "engine/Time.h"

namespace {

constexpr int kKindShift = 62;
constexpr std::uint64_t kTicksMask = (std::uint64_t{1} << kKindShift) - 1;

// Floor division: moments before 1970 must not round towards it.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // C++ division truncates towards zero: -15 / 10 gives -1, and the correction makes it -2.
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

std::int64_t PackedDateTime::Pack(std::int64_t utcMicros, Kind kind) {
    constexpr std::int64_t kMinMicros = -kTicksAtUnixEpoch / kTicksPerMicrosecond;
    constexpr std::int64_t kMaxMicros = (kMaxTicks - kTicksAtUnixEpoch) / kTicksPerMicrosecond;
    // Clamping comes before the multiplication by 10, which could otherwise overflow for extreme
    // inputs.
    const std::int64_t ticks = std::clamp(utcMicros, kMinMicros, kMaxMicros) * kTicksPerMicrosecond + kTicksAtUnixEpoch;
    const std::uint64_t bits = static_cast<std::uint64_t>(ticks) | (static_cast<std::uint64_t>(kind) << kKindShift);
    return static_cast<std::int64_t>(bits);
}

std::string PackedDateTime::UtcNowText() { return std::to_string(Pack(engine::Time::UtcNowMicros())); }

PackedDateTime::Kind PackedDateTime::KindOf(std::int64_t packed) {
    // Shifting the signed value would copy the sign bit down and turn Local into -2 instead of 2.
    return static_cast<Kind>(static_cast<std::uint64_t>(packed) >> kKindShift);
}

std::optional<std::int64_t> PackedDateTime::UtcMicros(std::int64_t packed) {
    const auto ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(packed) & kTicksMask);
    // 62 bits can hold more than kMaxTicks, so an arbitrary stored number may still be out of
    // range after masking.
    if (ticks > kMaxTicks) return std::nullopt;
    return FloorDiv(ticks - kTicksAtUnixEpoch, kTicksPerMicrosecond);
}

std::optional<std::int64_t> PackedDateTime::ParseUtcMicros(std::string_view text) {
    // A minus sign has to be accepted, since values packed as Local are negative.
    const std::optional<std::int64_t> packed = NumberText::ParseInt64(text, NumberText::kDigitsOnly);
    if (!packed) return std::nullopt;
    return UtcMicros(*packed);
}
