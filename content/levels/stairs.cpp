/*
 * Checks a stairs block and turns it into one root object holding box steps and a collider-only
 * ramp. The input is checked before geometry is built, and the first fault returns an empty array
 * with the error set. The parts are laid out in the root's own space, with the first step's front
 * edge at z 0 and the climb towards +z; the root's position and heading then place the flight in
 * the world.
 */
#include "content/levels/stairs.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/input_limits.hpp"

namespace hc::content {

namespace {

constexpr double kMaxSize = 50, kMaxOrigin = 10000;
constexpr int kMaxSteps = 64;
constexpr float kStepHeight = 0.18f;
constexpr float kRampThickness = 0.1f;
constexpr float kMaxSlopeDegrees = 45;
constexpr float kPi = 3.14159265358979f;

// Leaves `out` unchanged when the key is absent, so the caller's initial value is the default. The
// range test negates an "inside" check so that NaN, which fails such comparisons, is refused too.
bool number(const Json& e, const char* key, float& out, double lo, double hi, std::string& error) {
    if (!e.contains(key)) return true;
    const Json& v = e[key];
    if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi)) {
        error = fmt::format("\"{}\" must be a number from {:g} to {:g}", key, lo, hi);
        return false;
    }
    out = v.get<float>();
    return true;
}

}  // namespace

Json expandStairs(const Json& e, std::string& error) {
    error.clear();
    if (!e.is_object()) {
        error = "expected an object";
        return Json::array();
    }
    for (auto& [k, v] : e.items()) {
        (void)v;
        static const char* kKeys[] = {"expand", "name",  "from", "heading",  "rise",   "run",
                                      "width",  "steps", "base", "material", "comment"};
        bool known = false;
        for (auto* kk : kKeys) known = known || k == kk;
        if (!known) {
            error = "unknown key \"" + excerpt(k) + "\"";
            return Json::array();
        }
    }
    std::string name = "Stairs";
    if (e.contains("name")) {
        if (!e["name"].is_string() || e["name"].get<std::string>().empty()) {
            error = "\"name\" must be a text";
            return Json::array();
        }
        name = e["name"].get<std::string>();
    }
    const Json& from = e.contains("from") ? e["from"] : Json();
    auto coord = [](const Json& x) { return x.is_number() && std::abs(x.get<double>()) <= kMaxOrigin; };
    if (!from.is_array() || from.size() != 2 || !coord(from[0]) || !coord(from[1])) {
        error = fmt::format("\"from\" must be [x, z], each within {:g} m", kMaxOrigin);
        return Json::array();
    }
    float heading = 0, rise = 0, run = 0, width = 1.0f, steps = 0, base = 0;
    if (!number(e, "heading", heading, -360, 360, error) ||
        !number(e, "base", base, -kMaxSize, kMaxSize, error) ||
        !number(e, "rise", rise, 0.05, kMaxSize, error) || !number(e, "run", run, 0.05, kMaxSize, error) ||
        !number(e, "width", width, 0.2, kMaxSize, error) || !number(e, "steps", steps, 1, kMaxSteps, error))
        return Json::array();
    // A rise or run that was given is at least 0.05, so zero here means the key was absent.
    if (rise <= 0 || run <= 0) {
        error = "\"rise\" and \"run\" are needed";
        return Json::array();
    }
    const float slope = std::atan2(rise, run);
    if (slope * 180 / kPi > kMaxSlopeDegrees) {
        error = fmt::format("the flight climbs {:.0f} degrees; at most {:g} can be walked", slope * 180 / kPi,
                            kMaxSlopeDegrees);
        return Json::array();
    }
    if (steps > 0 && std::floor(steps) != steps) {
        error = "\"steps\" must be a whole number";
        return Json::array();
    }
    // Zero steps means no number was given: a rise of 2.5 then makes 2.5 / 0.18 = 13.9, rounded to
    // 14. The lower clamp keeps a very low flight from dividing by zero below.
    const int n = steps > 0 ? static_cast<int>(steps)
                            : std::clamp(static_cast<int>(std::lround(rise / kStepHeight)), 1, kMaxSteps);
    const Json material = e.value("material", Json{{"color", "#b08560"}});
    if (!material.is_object()) {
        error = "\"material\" must be an object";
        return Json::array();
    }

    const float d = run / static_cast<float>(n), h = rise / static_cast<float>(n);
    Json children = Json::array();
    for (int i = 0; i < n; ++i) {
        // Each box reaches from the flight's floor up to its tread, hence the centre at half of
        // `top`; with a rise of 2.5 in 14 steps the third box is 0.54 tall.
        const float top = h * static_cast<float>(i + 1);
        children.push_back(
            {{"name", fmt::format("Step{}", i + 1)},
             {"tag", "podlaha"},
             {"position", {0.0f, 0.5f * top, d * (static_cast<float>(i) + 0.5f)}},
             {"scale", {width, top, d}},
             {"components", Json::array({{{"type", "MeshRenderer"}, {"mesh", "box"}, {"material", material}},
                                         {{"type", "BoxCollider"}}})}});
    }
    // The ramp's top runs through the steps' front edges: from the floor one step in front of the
    // flight up to the front of the top step.
    const float z0 = -d, z1 = run - d;
    // The added 0.05 is split between the ends, so the ramp runs 0.025 past each.
    const float length = std::sqrt((z1 - z0) * (z1 - z0) + rise * rise) + 0.05f;
    const float ny = std::cos(slope), nz = -std::sin(slope);  // the ramp's upward normal
    // The centre lies half the thickness below the midpoint of the walking line, measured along
    // the normal, so that the box's top face, not its middle, touches the step edges.
    const float cz = 0.5f * (z0 + z1) - 0.5f * kRampThickness * nz;
    const float cy = 0.5f * rise - 0.5f * kRampThickness * ny;
    children.push_back({{"name", "Ramp"},
                        {"tag", "podlaha"},
                        {"position", {0.0f, cy, cz}},
                        {"rotation", {-slope * 180 / kPi, 0.0f, 0.0f}},
                        {"components", Json::array({{{"type", "BoxCollider"},
                                                     {"size", {width, kRampThickness, length}}}})}});
    Json root = {{"name", name},
                 {"position", {from[0].get<float>(), base, from[1].get<float>()}},
                 {"rotation", {0.0f, heading, 0.0f}},
                 {"children", std::move(children)}};
    return Json::array({std::move(root)});
}

}  // namespace hc::content
