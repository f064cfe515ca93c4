#pragma once
// What one fuzzed web reply goes through: the geolocation reply reader and the record reader
// the holiday calendar uses. Neither may crash; a refusal says why.
#include <string>

#include "game/publisher/area_ad_mgr.hpp"

namespace hc::test {

// Returns the refusal of the geolocation reader ("" when it took the reply).
inline std::string exerciseWebReplyText(const std::string& text) {
    game::AddressResponseBody reply;
    std::string error;
    const bool ok = game::AreaAdMgr::parseAddress(text, reply, error);
    if (ok) (void)game::AreaAdMgr::isRestrictedCity(reply.data ? reply.data->city : std::string());
    game::SpecialDayList days;
    (void)json::readRecord(text, days);
    if (ok) return {};
    return error.empty() ? "(no error text)" : error;
}

}  // namespace hc::test
