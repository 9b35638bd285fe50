#pragma once
// A fixed-size little-endian byte record and its standard Base64 text (RFC 4648 alphabet,
// "=" filling an incomplete last group): the older level-data form of blocks and tiles.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ByteRecord {
public:
    explicit ByteRecord(std::size_t size) : bytes_(size, 0) {}

    // The decoded bytes of `text`, or none when it is not Base64 or holds fewer than
    // `minimumSize` bytes. Bytes beyond what the reader asks for are kept and ignored.
    static std::optional<ByteRecord> FromBase64(std::string_view text, std::size_t minimumSize);

    void PutInt16(std::size_t offset, std::int16_t value);
    void PutBool(std::size_t offset, bool value); // 1 or 0
    std::int16_t Int16At(std::size_t offset) const;
    bool BoolAt(std::size_t offset) const;         // any byte but 0 is true

    std::string ToBase64() const { return EncodeBase64(bytes_); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    static std::string EncodeBase64(std::span<const std::uint8_t> bytes);
    // ASCII white space is skipped; anything else outside the alphabet, a length that is not
    // a whole number of groups, or misplaced "=" makes the text invalid.
    static std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

private:
    explicit ByteRecord(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::vector<std::uint8_t> bytes_;
};
