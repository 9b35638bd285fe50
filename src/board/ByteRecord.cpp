/*
 * Turns 16-bit integers and flags at given byte offsets into Base64 text and back. Put calls fill
 * a zeroed record that ToBase64 encodes; FromBase64 decodes text, checks the size and hands the
 * bytes to a new record for the At calls. Offsets are bounds-checked by at(), which throws
 * std::out_of_range past the end.
 */
#include "board/ByteRecord.h"

#include <array>
#include <utility>

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kNotInAlphabet = -1;

// Inverts kAlphabet, so decoding is one lookup per character: 'A' gives 0, '/' gives 63 and the
// rest -1.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    table.fill(kNotInAlphabet);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr std::array<std::int8_t, 256> kDecode = MakeDecodeTable();

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::optional<ByteRecord> ByteRecord::FromBase64(std::string_view text, std::size_t minimumSize) {
    std::optional<std::vector<std::uint8_t>> bytes = DecodeBase64(text);
    if (!bytes || bytes->size() < minimumSize) return std::nullopt;
    return ByteRecord(std::move(*bytes));
}

// The low byte goes first: -2 is 0xFFFE and is stored as FE, FF.
void ByteRecord::PutInt16(std::size_t offset, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    bytes_.at(offset) = static_cast<std::uint8_t>(bits & 0xFF);
    bytes_.at(offset + 1) = static_cast<std::uint8_t>(bits >> 8);
}

void ByteRecord::PutBool(std::size_t offset, bool value) { bytes_.at(offset) = value ? 1 : 0; }

std::int16_t ByteRecord::Int16At(std::size_t offset) const {
    // Going through uint16_t keeps the bit pattern, so FE, FF reads back as -2.
    const auto bits = static_cast<std::uint16_t>(bytes_.at(offset) | (bytes_.at(offset + 1) << 8));
    return static_cast<std::int16_t>(bits);
}

bool ByteRecord::BoolAt(std::size_t offset) const { return bytes_.at(offset) != 0; }

std::string ByteRecord::EncodeBase64(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes need 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits. A lone 0x01 gives the indices 0 and 16, written
        // "AQ==".
        const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> ByteRecord::DecodeBase64(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (!IsSpace(c)) digits += c;
    // Empty text passes and decodes to no bytes, not to a failure.
    if (digits.size() % 4 != 0) return std::nullopt;

    // At most two "=" are taken off; a third stays among the data digits and fails the lookup.
    std::size_t padding = 0;
    while (padding < 2 && padding < digits.size() && digits[digits.size() - 1 - padding] == '=') ++padding;
    const std::size_t dataDigits = digits.size() - padding;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(dataDigits * 3 / 4);
    std::uint32_t accumulator = 0;
    int bits = 0;
    for (std::size_t i = 0; i < dataDigits; ++i) {
        // The cast keeps a negative char from indexing before the table.
        const std::int8_t value = kDecode[static_cast<unsigned char>(digits[i])];
        if (value == kNotInAlphabet) return std::nullopt; // includes a "=" before the end
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        // Bits left at the end are padding and are dropped: "AQ" carries 12 bits, one byte and 4
        // spare.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>((accumulator >> bits) & 0xFF));
        }
    }
    return bytes;
}
