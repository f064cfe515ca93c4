#pragma once
// The wardrobe's item families and the shop's prices, as tables the menu reads.
#include <span>
#include <string>
#include <string_view>

namespace hc::game {

// The five accessory families shown as objects on the cat, in the order of familyObjects().
enum class Accessory { Hat, Glasses, Flag, Collar, Pendant };

struct AccessoryRow {
    Accessory family;
    std::string_view committedKey;  // also the ownership word: "cepice" + index
    int lastIndex;                  // items 0..lastIndex; item 0 is "nothing" and free
    int selectSlot, buySlot;        // in tlacitkaBuy
    int leftArrow, rightArrow;      // in tlacitkaSipky
};

std::span<const AccessoryRow> accessoryTable();
const AccessoryRow& accessoryRow(Accessory family);

// What a purchase buys.
enum class Purchase { Skin, Hat, Glasses, Flag, Collar, Pendant, Clothes, House };

struct PriceRow {
    Purchase item;
    std::string_view op;  // the buy button's operation
    int price;
    int selectSlot, buySlot;
};

std::span<const PriceRow> priceTable();
const PriceRow& priceRow(Purchase item);

// Browse steps with wrap-around over 0..last.
inline int nextIndex(int i, int last) {
    return i >= last || i < 0 ? 0 : i + 1;
}
inline int previousIndex(int i, int last) {
    return i <= 0 || i > last ? last : i - 1;
}

inline constexpr int kClothesCount = 5;
inline constexpr int kHouseCount = 5;

}  // namespace hc::game
