#pragma once
// The cat's contact rules as ordered tables: match on the other object's tag or name, an
// optional guard (which either skips the rule or stops the list), and the effect, which may
// stop the list too.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "game/gameplay/kockaskript.hpp"

namespace hc::game {

struct ContactMatch {
    enum class Kind { Tag, Name, NamePrefix, TagAndName };
    Kind kind = Kind::Tag;
    // Tags, names or name prefixes (any one matches); unused entries are empty. For
    // TagAndName: values[0] is the tag and values[1] the name.
    std::array<std::string_view, 4> values{};

    bool matches(std::string_view name, std::string_view tag) const;
};

struct ContactRule {
    enum class OnGuardFail { Skip, Stop };
    std::string_view id;  // "E1" .. "E22", "X1" .. "X8", "C1" .. "C3"
    ContactMatch match;
    bool (kockaskript::*guard)(GameObject&) = nullptr;
    OnGuardFail onGuardFail = OnGuardFail::Skip;
    kockaskript::Flow (kockaskript::*effect)(GameObject&) = nullptr;
};

std::span<const ContactRule> triggerEnterRules();
std::span<const ContactRule> triggerLeaveRules();
std::span<const ContactRule> collisionStartRules();

// The slides by the name of the object tagged "Skluzavka": the headings (world yaw of the
// rider, degrees) at which each starts, whether a wrong heading stops the rule list, and how
// long the ride lasts.
struct SlideSpec {
    std::string_view name;
    float low, high;
    bool wraps;  // starts at yaw <= low or yaw >= high; otherwise strictly between them
    bool stopOtherwise;
    float duration;
};
const SlideSpec* slideSpec(std::string_view name);  // null for any other name
bool slideStartsAt(const SlideSpec& s, float yawDegrees);

// The ids of the rules whose match holds for an object, in table order (guards aside).
std::vector<std::string_view> matchingRules(std::span<const ContactRule> rules, std::string_view name,
                                            std::string_view tag);

}  // namespace hc::game
