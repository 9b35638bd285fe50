#pragma once
// The fonts a Text's fontIndex names. Sans draws Latin and Cyrillic and hands other scripts to a
// CJK face; the CJK ids draw everything with the Han forms of their own language.
namespace engine::FontIds {
inline constexpr int kSans = 0;
inline constexpr int kJapanese = 1;
inline constexpr int kKorean = 2;
inline constexpr int kChinese = 3;
} // namespace engine::FontIds
