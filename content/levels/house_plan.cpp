/*
 * Turns a house drawn as rows of characters into JSON object entries: a shell of floor, wall,
 * doorway and window boxes first, then the objects its legend squares place. The block goes
 * through resolveHouse, then PlanReader reads settings, plan, floors and legend in that order,
 * since later steps look things up in what earlier ones stored. Boxes are built only once every
 * square of the plan has been recognised. The first fault stops the work: its text goes to `error`
 * and the result is an empty array.
 */
#include "content/levels/house_plan.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "content/levels/house_library.hpp"
#include "engine/core/input_limits.hpp"

namespace hc::content {

namespace {

// Sizes a house can have: a plan of up to 200 x 200 squares of 5 cm to 10 m, walls up to 50 m.
// Beyond them a damaged or hostile plan would only eat memory.
constexpr size_t kMaxSquares = 200;
// Metres, except that kMaxHeight also bounds `base` on both sides of zero. The plan can be 200
// squares of 10 m, so a side reaches at most 2000 m.
constexpr double kMinCell = 0.05, kMaxCell = 10, kMaxHeight = 50, kMaxOrigin = 10000;
constexpr double kMinTile = 0.05;
// Applies to each side separately, so one floor box gets at most 64 x 64 = 4096 tile children.
constexpr int kMaxTilesPerSide = 64;  // a larger floor gets larger tiles

// These squares have a fixed meaning and cannot be redefined by "floors" or "legend". kNothing
// also pads short rows and marks squares without a floor in floorOf_.
constexpr char kWall = '#', kDoor = '+', kWindow = '=', kNothing = ' ';

bool reserved(char c) {
    return c == kWall || c == kDoor || c == kWindow || c == kNothing;
}

std::string quoted(char c) {
    return std::string("'") + c + "'";
}

// A block of plan squares: its top left square and its size, counted in squares. box() turns it
// into metres.
struct Rect {
    int row, col, rows, cols;
};

// Greedy cover of the squares where `take` holds: widest run first, then as many rows down as
// the run stays whole. Few boxes, each one a body and a draw call.
template <class F>
std::vector<Rect> mergeSquares(int rows, int cols, F take) {
    // Squares already covered by a box. Checking them keeps the boxes from overlapping. For the
    // rows "###", "# #", "###" the result is four boxes: the top row, the left and right columns
    // two rows high, and the single square left in the bottom row.
    std::vector<std::vector<bool>> used(static_cast<size_t>(rows),
                                        std::vector<bool>(static_cast<size_t>(cols)));
    auto free = [&](int r, int c) {
        return !used[static_cast<size_t>(r)][static_cast<size_t>(c)] && take(r, c);
    };
    std::vector<Rect> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (!free(r, c)) continue;
            int w = 1;
            while (c + w < cols && free(r, c + w)) ++w;
            int h = 1;
            // The step runs after the inner loop, so a row that turns out not to be whole adds
            // nothing to h and ends the search.
            for (bool whole = true; whole && r + h < rows; h += whole ? 1 : 0)
                for (int k = 0; k < w && whole; ++k) whole = free(r + h, c + k);
            for (int rr = r; rr < r + h; ++rr)
                for (int k = 0; k < w; ++k) used[static_cast<size_t>(rr)][static_cast<size_t>(c + k)] = true;
            out.push_back({r, c, h, w});
        }
    return out;
}

// Good for one run: readPlan appends to plan_ and only ever widens cols_, so a second run would
// add to the first. The readers fill the fields, and the const methods build from them.
class PlanReader {
  public:
    PlanReader(const Json& e, std::string& error) : e_(e), error_(error) {}

    Json run() {
        if (!readSettings() || !readPlan() || !readFloors() || !readLegend() || !checkSquares())
            return Json::array();
        assignFloors();
        Json out = Json::array();
        out.push_back(shell());
        if (!props(out)) return Json::array();
        if (base_ != 0) {
            // An upper storey: the shell and every prop stand on the floor `base` metres up.
            out[0]["position"] = {0.0f, base_, 0.0f};
            // Props are entries beside the shell, not its children, so each is raised by itself.
            // props() has given every one a position by now. With base 3, a vase at y 0.75 ends up
            // at 3.75.
            for (size_t i = 1; i < out.size(); ++i)
                out[i]["position"][1] = out[i]["position"][1].get<float>() + base_;
        }
        return out;
    }

  private:
    // A missing key is fine and leaves `out` at its default.
    bool number(const char* key, float& out, double lo, double hi) {
        if (!e_.contains(key)) return true;
        const Json& v = e_[key];
        // Written as "not inside the range" instead of "below or above", so a NaN, which fails
        // every comparison, is refused too.
        if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi))
            return fail(fmt::format("\"{}\" must be a number from {:g} to {:g}", key, lo, hi));
        out = v.get<float>();
        return true;
    }

    // Keys are checked against the full list first, so a misspelt setting is reported instead of
    // silently leaving a default. "expand" and "comment" are allowed but not read here. A new
    // setting has to be added to this list as well.
    bool readSettings() {
        static const char* kKeys[] = {"expand",     "name",  "cell",    "origin",     "height", "floors",
                                      "walls",      "plan",  "legend",  "doorHeight", "sill",   "windowTop",
                                      "floorDepth", "guard", "comment", "base",       "lid"};
        for (auto& [k, v] : e_.items()) {
            bool known = false;
            for (auto* kk : kKeys) known = known || k == kk;
            if (!known) return fail("unknown key \"" + excerpt(k) + "\"");
            (void)v;
        }
        if (e_.contains("name")) {
            if (!e_["name"].is_string() || e_["name"].get<std::string>().empty())
                return fail("\"name\" must be a text");
            name_ = e_["name"].get<std::string>();
        }
        if (!number("cell", cell_, kMinCell, kMaxCell) || !number("height", height_, 0.01, kMaxHeight) ||
            !number("doorHeight", doorHeight_, 0.01, kMaxHeight) ||
            !number("sill", sill_, 0.01, kMaxHeight) || !number("windowTop", windowTop_, 0.01, kMaxHeight) ||
            !number("floorDepth", floorDepth_, 0.01, kMaxHeight) ||
            !number("guard", guard_, 0.01, kMaxHeight) || !number("base", base_, -kMaxHeight, kMaxHeight))
            return false;
        if (e_.contains("lid")) {
            if (!e_["lid"].is_boolean()) return fail("\"lid\" must be true or false");
            lid_ = e_["lid"].get<bool>();
        }
        // Zero means no guard and skips the test. Otherwise guards() can count on boxes of
        // positive height between height_ and guard_.
        if (guard_ > 0 && guard_ <= height_) return fail("\"guard\" must be above the wall height");
        // Defaults take part in this test. A block that only sets "height" to 1.2 is refused,
        // because doorHeight and windowTop are still 2.1; low walls need all three set.
        if (doorHeight_ > height_ || windowTop_ > height_ || sill_ >= windowTop_)
            return fail("doorways and windows must fit under the walls (sill < windowTop <= height)");
        if (e_.contains("origin")) {
            const Json& o = e_["origin"];
            auto coord = [](const Json& x) {
                return x.is_number() && std::abs(x.get<double>()) <= kMaxOrigin;
            };
            if (!o.is_array() || o.size() != 2 || !coord(o[0]) || !coord(o[1]))
                return fail(fmt::format("\"origin\" must be [x, z], each within {:g} m", kMaxOrigin));
            origin_ = std::array<float, 2>{o[0].get<float>(), o[1].get<float>()};
        }
        if (e_.contains("walls")) {
            const Json& w = e_["walls"];
            if (!w.is_object()) return fail("\"walls\" must be an object");
            for (auto& [k, v] : w.items()) {
                if (k == "material")
                    wallMaterial_ = v;
                else if (k == "windowMaterial")
                    glassMaterial_ = v;
                else
                    return fail("\"walls\" has no \"" + excerpt(k) + "\"");
                if (!v.is_object()) return fail("\"walls\"." + k + " must be a material object");
            }
        }
        return true;
    }

    bool readPlan() {
        // Indexing a const Json requires the key to exist, hence the contains test. A missing plan
        // becomes null and fails the array test below.
        const Json& p = e_.contains("plan") ? e_["plan"] : Json();
        if (!p.is_array() || p.empty()) return fail("\"plan\" must be a list of rows");
        if (p.size() > kMaxSquares)
            return fail(fmt::format("the plan has {} rows (at most {})", p.size(), kMaxSquares));
        for (size_t r = 0; r < p.size(); ++r) {
            if (!p[r].is_string()) return fail("plan row " + std::to_string(r + 1) + " is not a text");
            std::string row = p[r].get<std::string>();
            if (row.size() > kMaxSquares)
                return fail(
                    fmt::format("plan row {} has {} squares (at most {})", r + 1, row.size(), kMaxSquares));
            // One byte is one square. A multi-byte character would take several columns and shift
            // the rest of its row, so it is refused, as are control characters such as tabs.
            for (size_t c = 0; c < row.size(); ++c)
                if (static_cast<unsigned char>(row[c]) >= 0x80 || row[c] < ' ')
                    return fail("plan row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) +
                                ": only plain ASCII characters can be squares");
            cols_ = std::max(cols_, static_cast<int>(row.size()));
            plan_.push_back(std::move(row));
        }
        rows_ = static_cast<int>(plan_.size());
        // Makes the plan rectangular, so at() can use any row and column within rows_ and cols_.
        // With the rows "####" and "#", the second becomes "#" and three empty squares.
        for (auto& row : plan_) row.resize(static_cast<size_t>(cols_), kNothing);
        if (cols_ == 0) return fail("the plan is empty");
        return true;
    }

    // A key of "floors" or "legend": one character that is not a reserved square.
    bool squareKey(const std::string& k, const char* where, char& out) {
        if (k.size() != 1 || static_cast<unsigned char>(k[0]) >= 0x80 || k[0] < ' ')
            return fail(std::string(where) + " key \"" + excerpt(k) + "\" must be one plain character");
        // Without this, a legend entry for '#' would place objects on every wall square as well as
        // the wall itself.
        if (reserved(k[0]))
            return fail(std::string(where) + " key " + quoted(k[0]) + " is a reserved square");
        out = k[0];
        return true;
    }

    // At least one floor is required, and nearestFloor relies on it: its last resort is the first
    // entry of floors_.
    bool readFloors() {
        const Json& f = e_.contains("floors") ? e_["floors"] : Json();
        if (!f.is_object() || f.empty()) return fail("\"floors\" must name at least one floor square");
        for (auto& [k, v] : f.items()) {
            char c;
            if (!squareKey(k, "floors", c)) return false;
            if (!v.is_object()) return fail("floor " + quoted(c) + " must be an object");
            Floor fl;
            for (auto& [fk, fv] : v.items()) {
                if (fk == "name") {
                    if (!fv.is_string() || fv.get<std::string>().empty())
                        return fail("floor " + quoted(c) + ": \"name\" must be a text");
                    fl.name = fv.get<std::string>();
                } else if (fk == "material") {
                    if (!fv.is_object())
                        return fail("floor " + quoted(c) + ": \"material\" must be an object");
                    fl.material = fv;
                } else if (fk == "tile") {
                    // Zero cannot be written here: leaving "tile" out is what keeps the floor a
                    // single box.
                    if (!fv.is_number() || !(fv.get<double>() >= kMinTile) || !(fv.get<double>() <= kMaxCell))
                        return fail(
                            fmt::format("floor {}: \"tile\" must be a number of metres from {:g} to {:g}",
                                        quoted(c), kMinTile, kMaxCell));
                    fl.tile = fv.get<float>();
                } else {
                    return fail("floor " + quoted(c) + " has no \"" + excerpt(fk) + "\"");
                }
            }
            floors_[c] = std::move(fl);
        }
        return true;
    }

    bool readLegend() {
        if (!e_.contains("legend")) return true;
        const Json& l = e_["legend"];
        if (!l.is_object()) return fail("\"legend\" must be an object");
        for (auto& [k, v] : l.items()) {
            char c;
            if (!squareKey(k, "legend", c)) return false;
            // Needs floors_ filled, so readFloors has to run first; the same goes for the "floor"
            // test below. A character in both maps would be ambiguous: assignFloors would take it
            // as a floor while props placed objects on it.
            if (floors_.count(c)) return fail(quoted(c) + " is both a floor and a legend square");
            // A lone object is treated as a list of one, so the rest handles a single form.
            Json list = v.is_array() ? v : Json::array({v});
            if (list.empty()) return fail("legend " + quoted(c) + " places nothing");
            Legend entry;
            for (auto& obj : list) {
                if (!obj.is_object()) return fail("legend " + quoted(c) + ": expected object entries");
                // props() writes "position" from the square and would overwrite one given here.
                if (obj.contains("position"))
                    return fail("legend " + quoted(c) + ": place it with \"at\", not \"position\"");
                // "yaw" is turned into a rotation later and would replace the given one.
                if (obj.contains("rotation") && obj.contains("yaw"))
                    return fail("legend " + quoted(c) + ": \"yaw\" and \"rotation\" both given");
                if (obj.contains("at")) {
                    const Json& at = obj["at"];
                    if (!at.is_array() || at.size() != 3 || !at[0].is_number() || !at[1].is_number() ||
                        !at[2].is_number())
                        return fail("legend " + quoted(c) + ": \"at\" must be [dx, y, dz]");
                }
                if (obj.contains("yaw") && !obj["yaw"].is_number())
                    return fail("legend " + quoted(c) + ": \"yaw\" must be a number of degrees");
                if (obj.contains("floor")) {
                    const Json& fl = obj["floor"];
                    if (!fl.is_string() || fl.get<std::string>().size() != 1 ||
                        !floors_.count(fl.get<std::string>()[0]))
                        return fail("legend " + quoted(c) + ": \"floor\" must name a floor square");
                    // The floor belongs to the square, not to one object: if several objects name
                    // one, the last wins.
                    entry.floor = fl.get<std::string>()[0];
                }
                entry.objects.push_back(obj);
            }
            legend_[c] = std::move(entry);
        }
        return true;
    }

    // After this, every square is a reserved one, a floor or a legend square, and the later steps
    // need no case for anything else.
    bool checkSquares() {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c) {
                char s = at(r, c);
                if (reserved(s) || floors_.count(s) || legend_.count(s)) continue;
                return fail("plan row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + ": " +
                            quoted(s) + " is neither a wall, a floor nor in the legend");
            }
        return true;
    }

    char at(int r, int c) const { return plan_[static_cast<size_t>(r)][static_cast<size_t>(c)]; }
    bool isFloor(int r, int c) const { return floors_.count(at(r, c)) != 0; }

    // Doorways and legend squares take the floor of the room they are in.
    void assignFloors() {
        // Starts as all kNothing. Walls, windows and empty squares keep that, and since it cannot
        // be a floor key, shell() lays no floor under them.
        floorOf_.assign(static_cast<size_t>(rows_), std::string(static_cast<size_t>(cols_), kNothing));
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c) {
                char s = at(r, c);
                char& f = floorOf_[static_cast<size_t>(r)][static_cast<size_t>(c)];
                if (isFloor(r, c)) {
                    f = s;
                } else if (s == kDoor || legend_.count(s)) {
                    auto it = legend_.find(s);
                    // A doorway is never in the legend, so it always searches; a legend square
                    // searches only when none of its objects named a floor.
                    f = it != legend_.end() && it->second.floor ? *it->second.floor : nearestFloor(r, c);
                }
            }
    }

    // Looks straight left, right, up and down, one step further each round, and walls do not stop
    // it. Ties go in that order: in "#a+b#" the doorway takes 'a'. Only squares drawn as floor
    // count, so the result does not depend on which squares were assigned before.
    char nearestFloor(int r, int c) const {
        for (int d = 1; d < std::max(rows_, cols_); ++d) {
            const int cand[4][2] = {{r, c - d}, {r, c + d}, {r - d, c}, {r + d, c}};
            for (auto& p : cand)
                if (p[0] >= 0 && p[0] < rows_ && p[1] >= 0 && p[1] < cols_ && isFloor(p[0], p[1]))
                    return at(p[0], p[1]);
        }
        // No floor in the same row or column: take the one with the lowest character, as the map
        // is sorted.
        return floors_.begin()->first;
    }

    // Without "origin" the plan is centred on zero. With 10 columns and 8 rows of 0.5 m, the top
    // left corner is at x = -2.5, z = 2.
    float originX() const { return origin_ ? (*origin_)[0] : -0.5f * static_cast<float>(cols_) * cell_; }
    float originZ() const { return origin_ ? (*origin_)[1] : 0.5f * static_cast<float>(rows_) * cell_; }
    float squareX(float col) const { return originX() + col * cell_; }
    // Rows run towards smaller z, so the top row of the plan has the largest z. Whole numbers give
    // square edges; add 0.5 for a centre.
    float squareZ(float row) const { return originZ() - row * cell_; }

    // A box over the squares of `rc`, from height y0 to y1.
    Json box(const std::string& name, const Rect& rc, float y0, float y1, const Json& material,
             const char* tag = nullptr) const {
        const float cx = squareX(static_cast<float>(rc.col) + 0.5f * static_cast<float>(rc.cols));
        const float cz = squareZ(static_cast<float>(rc.row) + 0.5f * static_cast<float>(rc.rows));
        // The position is the middle of the box and the scale its full size. The renderer must
        // stay the first component: tileFloor and guards remove it by index 0 and keep the
        // collider.
        Json o = {
            {"name", name},
            {"position", {cx, 0.5f * (y0 + y1), cz}},
            {"scale", {static_cast<float>(rc.cols) * cell_, y1 - y0, static_cast<float>(rc.rows) * cell_}},
            {"components", Json::array({{{"type", "MeshRenderer"}, {"mesh", "box"}, {"material", material}},
                                        {{"type", "BoxCollider"}}})}};
        if (tag) o["tag"] = tag;
        return o;
    }

    // A textured floor is drawn as tiles of about `tile` metres, so the texture keeps its scale
    // however large the room; the collider stays one box.
    void tileFloor(Json& f, const Rect& rc, float tile, const Json& material) const {
        const float w = static_cast<float>(rc.cols) * cell_, d = static_cast<float>(rc.rows) * cell_;
        // Rounds to a whole number of tiles and stretches them to fit: 3.4 m with 1 m tiles gives
        // 3 tiles of about 1.13 m. At least one is drawn, and at 100 m the cap gives 64 tiles of
        // about 1.56 m.
        const int nx = std::clamp(static_cast<int>(std::lround(w / tile)), 1, kMaxTilesPerSide);
        const int nz = std::clamp(static_cast<int>(std::lround(d / tile)), 1, kMaxTilesPerSide);
        f["components"].erase(0);  // the renderer: the tiles draw instead
        Json tiles = Json::array();
        // Children sit in the floor box's scaled space: unit steps across it.
        for (int z = 0; z < nz; ++z)
            for (int x = 0; x < nx; ++x)
                tiles.push_back(
                    {{"name", "Tile"},
                     {"position",
                      {(static_cast<float>(x) + 0.5f) / static_cast<float>(nx) - 0.5f, 0.0f,
                       0.5f - (static_cast<float>(z) + 0.5f) / static_cast<float>(nz)}},
                     {"scale", {1.0f / static_cast<float>(nx), 1.0f, 1.0f / static_cast<float>(nz)}},
                     {"components",
                      Json::array({{{"type", "MeshRenderer"}, {"mesh", "box"}, {"material", material}}})}});
        f["children"] = std::move(tiles);
    }

    // A lone piece keeps its plain name; otherwise numbers start at 1: "Wall1", "Wall2". Going
    // from one piece to two therefore renames the first.
    static std::string numbered(const std::string& base, size_t i, size_t n) {
        return n > 1 ? base + std::to_string(i + 1) : base;
    }

    // Builds one house entry with the groups "Floors" and "Walls", plus "Guard" when asked for.
    // Floor tops lie at y 0 and their depth goes down from there, so walls and props start at 0.
    Json shell() const {
        Json floors = Json::array();
        for (auto& [kind, fl] : floors_) {
            auto rects = mergeSquares(rows_, cols_, [&](int r, int c) {
                return floorOf_[static_cast<size_t>(r)][static_cast<size_t>(c)] == kind;
            });
            for (size_t i = 0; i < rects.size(); ++i) {
                Json f = box(numbered(fl.name, i, rects.size()), rects[i], -floorDepth_, 0.0f, fl.material,
                             "podlaha");
                if (fl.tile > 0) tileFloor(f, rects[i], fl.tile, fl.material);
                floors.push_back(std::move(f));
            }
        }
        Json walls = Json::array();
        auto kindRects = [&](char k) {
            return mergeSquares(rows_, cols_, [&](int r, int c) { return at(r, c) == k; });
        };
        auto solid = kindRects(kWall);
        // Walls, doorways and windows are merged separately, so a box never spans two kinds and
        // each kind has its own numbering.
        for (size_t i = 0; i < solid.size(); ++i)
            walls.push_back(box(numbered("Wall", i, solid.size()), solid[i], 0.0f, height_, wallMaterial_));
        auto doors = kindRects(kDoor);
        // A doorway is only a gap with a lintel above, from 2.1 to 2.8 m by default. When the door
        // is as high as the wall, the lintel would have no height and is left out.
        for (size_t i = 0; i < doors.size(); ++i)
            if (doorHeight_ < height_)
                walls.push_back(
                    box(numbered("Lintel", i, doors.size()), doors[i], doorHeight_, height_, wallMaterial_));
        auto windows = kindRects(kWindow);
        for (size_t i = 0; i < windows.size(); ++i) {
            std::string n = numbered("Window", i, windows.size());
            Json w = {
                {"name", n},
                {"children", Json::array({box("Sill", windows[i], 0.0f, sill_, wallMaterial_),
                                          box("Glass", windows[i], sill_, windowTop_, glassMaterial_)})}};
            if (windowTop_ < height_)
                w["children"].push_back(box("Header", windows[i], windowTop_, height_, wallMaterial_));
            // The glass is thinner than the wall so the frame shows around it.
            Json& depth = w["children"][1]["scale"][alongX(windows[i]) ? 2 : 0];
            // Child 1 is the glass, so the sill has to stay before it. The reference is taken
            // after the header is added, because growing the array can move its elements. In 0.5 m
            // squares the glass becomes 0.15 m thick and stays centred in the wall.
            depth = 0.3f * depth.get<float>();
            walls.push_back(std::move(w));
        }
        Json house = {{"name", name_},
                      {"children", Json::array({{{"name", "Floors"}, {"children", std::move(floors)}},
                                                {{"name", "Walls"}, {"children", std::move(walls)}}})}};
        if (guard_ > 0) house["children"].push_back({{"name", "Guard"}, {"children", guards()}});
        return house;
    }

    // Unseen colliders over every wall, doorway and window up to the guard height, and a lid on
    // top: low cut-away walls for the camera, yet nothing jumps out of the house.
    Json guards() const {
        Json out = Json::array();
        const Json none = Json::object();
        auto rects = mergeSquares(rows_, cols_, [&](int r, int c) {
            const char s = at(r, c);
            return s == kWall || s == kWindow;
        });
        for (size_t i = 0; i < rects.size(); ++i) {
            // Starts where the visible wall ends, so the two do not overlap. Removing the first
            // component, the renderer, leaves only the collider, and the empty material goes with
            // it.
            Json g = box(numbered("WallGuard", i, rects.size()), rects[i], height_, guard_, none);
            g["components"].erase(0);
            out.push_back(std::move(g));
        }
        // Doorways stay open below the wall height; above it they are closed like the rest.
        auto doors = mergeSquares(rows_, cols_, [&](int r, int c) { return at(r, c) == kDoor; });
        for (size_t i = 0; i < doors.size(); ++i) {
            Json g = box(numbered("DoorGuard", i, doors.size()), doors[i], std::max(height_, doorHeight_),
                         guard_, none);
            g["components"].erase(0);
            out.push_back(std::move(g));
        }
        if (lid_) {
            // Covers the whole plan rectangle, including empty squares outside the walls, and
            // rests on the guards' top, 0.2 m thick.
            Json lid = box("Lid", Rect{0, 0, rows_, cols_}, guard_, guard_ + 0.2f, none);
            lid["components"].erase(0);
            out.push_back(std::move(lid));
        }
        return out;
    }

    // Whether a window runs along x (its thin side is z): the longer side, or for a single
    // square the side its wall neighbours are on.
    bool alongX(const Rect& r) const {
        // A longer run settles it. The neighbour test below is for blocks as wide as they are
        // high, mostly single squares.
        if (r.cols != r.rows) return r.cols > r.rows;
        auto wallish = [&](int rr, int cc) {
            return rr >= 0 && rr < rows_ && cc >= 0 && cc < cols_ &&
                   (at(rr, cc) == kWall || at(rr, cc) == kWindow);
        };
        // Neighbours left or right win, so a window in a corner runs along x. Only walls or
        // windows above or below, with none beside it, make it run along z; with no such
        // neighbours at all it falls back to x.
        return wallish(r.row, r.col - 1) || wallish(r.row, r.col + r.cols) ||
               !(wallish(r.row - 1, r.col) || wallish(r.row + r.rows, r.col));
    }

    // Strings starting with "~" (names and references of a set's later parts) take the name
    // of the set's first part in front.
    static void baseNamed(Json& j, const std::string& base) {
        // Works through nested arrays and objects, changing values but not keys. With base
        // "Table2", "~Vase" becomes "Table2Vase".
        if (j.is_string()) {
            const std::string& t = j.get_ref<const std::string&>();
            if (!t.empty() && t[0] == '~') j = base + t.substr(1);
        } else if (j.is_array() || j.is_object()) {
            for (auto& v : j) baseNamed(v, base);
        }
    }

    // Counts each legend character before placing anything, because the first piece already needs
    // to know whether it gets a number.
    bool props(Json& out) const {
        std::map<char, size_t> count, seen;
        for (auto& row : plan_)
            for (char s : row)
                if (legend_.count(s)) ++count[s];
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c) {
                char s = at(r, c);
                auto it = legend_.find(s);
                if (it == legend_.end()) continue;
                // One number per square, shared by all objects on it and counted in reading order.
                // Two characters that use the same name are counted separately.
                const size_t index = seen[s]++;
                std::string base;
                for (const Json& src : it->second.objects) {
                    // A copy, since the same legend entry is placed again on each of its squares.
                    Json o = src;
                    std::array<float, 3> off{0, 0, 0};
                    if (o.contains("at"))
                        for (size_t k = 0; k < 3; ++k) off[k] = o["at"][k].get<float>();
                    const float x = squareX(static_cast<float>(c) + 0.5f) + off[0];
                    const float z = squareZ(static_cast<float>(r) + 0.5f) + off[2];
                    // "at" shifts from the centre of the square in x and z, while its y is the
                    // height above the floor. Without it the object sits at the centre at y 0. In
                    // a 0.5 m grid centred on x = 0 with 10 columns, column 0 and dx 0.1 give x =
                    // -2.15.
                    o["position"] = {x, off[1], z};
                    if (o.contains("yaw")) o["rotation"] = {0.0f, o["yaw"].get<float>(), 0.0f};
                    // Read before the next line removes them: these keys only steer the placing
                    // and do not belong in the finished object.
                    const bool first = o.value("$first", false), keep = o.value("$keep", false);
                    for (const char* k : {"at", "yaw", "floor", "$first", "$keep"}) o.erase(k);
                    if (o.contains("name")) {
                        if (!o["name"].is_string())
                            return fail(std::string("legend ") + quoted(s) + ": \"name\" must be a text");
                        const std::string n = o["name"].get<std::string>();
                        // A "~" name gets its number through the base name, so numbering it here
                        // would add a second one. "$keep" leaves the name as written, however many
                        // squares use it.
                        if (n[0] != '~' && !keep) o["name"] = numbered(n, index, count[s]);
                        // Taken after numbering, so later parts follow the right copy: on the
                        // second table square the base is "Table2". The part marked "$first" has
                        // to come before the parts that refer to it, as earlier ones are already
                        // in `out`.
                        if (first) base = o["name"].get<std::string>();
                    }
                    if (!base.empty()) baseNamed(o, base);
                    out.push_back(std::move(o));
                }
            }
        return true;
    }

    // Always returns false, so a check can report and leave in one statement. Only the first
    // message is kept, which is why `error` has to be empty before a run.
    bool fail(const std::string& why) const {
        if (error_.empty()) error_ = why;
        return false;
    }

    struct Floor {
        std::string name = "Floor";
        Json material = Json::object();
        float tile = 0;  // metres per drawn tile; 0 draws the floor as one box
    };
    struct Legend {
        std::vector<Json> objects;
        std::optional<char> floor;
    };

    // Both are references, so the block and the error text must outlive the reader.
    const Json& e_;
    std::string& error_;
    std::string name_ = "House";
    float cell_ = 0.5f, height_ = 2.8f, doorHeight_ = 2.1f, sill_ = 0.8f, windowTop_ = 2.1f,
          floorDepth_ = 0.2f;
    float guard_ = 0;  // height the unseen colliders reach; 0 for none
    bool lid_ = true;  // the guard's lid; a storey above is the lid instead
    float base_ = 0;   // height of this storey's floor
    // Top left corner of the plan as x and z; unset centres the house.
    std::optional<std::array<float, 2>> origin_;
    Json wallMaterial_ = {{"color", {0.93f, 0.88f, 0.8f, 1.0f}}};
    Json glassMaterial_ = {{"color", {0.7f, 0.85f, 0.95f, 0.35f}}, {"transparent", true}};
    std::vector<std::string> plan_;
    int rows_ = 0, cols_ = 0;
    std::map<char, Floor> floors_;
    std::map<char, Legend> legend_;
    // The floor character of each square, the same size as plan_; filled by assignFloors and read
    // by shell().
    std::vector<std::string> floorOf_;
};

}  // namespace

// `error` is cleared first because it also serves as the success flag: old text would look like a
// failure of resolveHouse and would keep fail() from storing a new message.
Json expandHousePlan(const Json& entry, std::string& error) {
    error.clear();
    if (!entry.is_object()) {
        error = "expected an object";
        return Json::array();
    }
    // Kept in a local because the reader holds only a reference to it while it runs.
    const Json plain = resolveHouse(entry, error);
    if (!error.empty()) return Json::array();
    return PlanReader(plain, error).run();
}

}  // namespace hc::content
