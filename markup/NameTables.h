#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The fixed name lists of the markup: cell categories, cell-logic identifiers and colours. A
// name's number is its place in the list. Category and logic names share one dictionary of
// 1031 buckets, colours have one of 101; both are filled on first use.

inline constexpr int32_t kCategoryCount = 7; // 7 also means "no category"
// The receiver's 199 identifiers, then Undo and Redo of the Edit menu, the two write guards of
// the Option menu and the two sort commands of the channel sheets' popup; 205 means "no logic".
inline constexpr int32_t kLogicCount = 205;
inline constexpr int32_t kColorCount = 38;

extern const std::array<const char*, kCategoryCount> kCategoryNames;
extern const std::array<const char*, kLogicCount> kLogicNames;

struct ColorName {
    const char* name;
    uint32_t value;
};
extern const std::array<ColorName, kColorCount> kColorNames;

// 0..6, or 7 for an empty name. Any other name is a defect of a definition: the program stops
// with "Cannot use the specified category.\n'<name>'".
[[nodiscard]] int32_t LookupCategory(std::string_view name);
// 0..204, or 205 for an empty name. Any other name stops the program with
// "Cannot use the specified cell.\n'<name>'".
[[nodiscard]] int32_t LookupLogic(std::string_view name);
// Empty outside the list.
[[nodiscard]] std::string CategoryName(int32_t category);
[[nodiscard]] std::string LogicName(int32_t logic);

// Sets colour and returns true when name is one of the colour names; otherwise leaves it.
bool ParseColor(std::string_view name, uint32_t& colour);
