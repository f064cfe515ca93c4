/*
 * Holds the wardrobe's fixed data, the accessory families and the shop's prices, as constant
 * tables handed out whole or by row.
 */
#include "game/menu/wardrobe_table.hpp"

#include "game/foundation/profile_keys.hpp"

namespace hc::game {

namespace {

constexpr AccessoryRow kAccessories[] = {
    {Accessory::Hat, keys::kCepice, 17, 2, 3, 2, 3},
    {Accessory::Glasses, keys::kBrejle, 33, 6, 7, 6, 7},
    {Accessory::Flag, keys::kFlags, 27, 8, 9, 8, 9},
    {Accessory::Collar, keys::kCollar, 25, 10, 11, 10, 11},
    {Accessory::Pendant, keys::kPendant, 16, 12, 13, 12, 13},
};

// Rows must stand in the order of the Purchase values, because priceRow and mainmenu::purchase use
// the value as the index.
constexpr PriceRow kPrices[] = {
    {Purchase::Skin, "buy", 2000, 0, 1},
    {Purchase::Hat, "buyHat", 500, 2, 3},
    {Purchase::Glasses, "buyBrejle", 500, 6, 7},
    {Purchase::Flag, "buyFlags", 500, 8, 9},
    {Purchase::Collar, "buyCollar", 500, 10, 11},
    {Purchase::Pendant, "buyPendant", 500, 12, 13},
    {Purchase::Clothes, "buyClothes", 500, 14, 15},
    {Purchase::House, "buyHouse", 5000, 4, 5},
};

}  // namespace

std::span<const AccessoryRow> accessoryTable() {
    return kAccessories;
}

// The enum value is the row number and is not range-checked, so kAccessories must keep the order
// of Accessory.
const AccessoryRow& accessoryRow(Accessory family) {
    return kAccessories[static_cast<int>(family)];
}

std::span<const PriceRow> priceTable() {
    return kPrices;
}

const PriceRow& priceRow(Purchase item) {
    return kPrices[static_cast<int>(item)];
}

}  // namespace hc::game
