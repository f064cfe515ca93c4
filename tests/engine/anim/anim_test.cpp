// Clips, the clip and controller libraries, the Animator state machine and the legacy player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/core/motion.hpp"
#include "engine/scene/scene_loader.hpp"

namespace hc {
namespace {

// Records the animation events it receives.
struct EventSink : Component {
    // Keeps arrival order and duplicates, so a test can compare the whole sequence and catch an
    // event that fired twice or out of order.
    std::vector<std::string> got;
    void hit() { got.push_back("hit"); }
    // The "tag=" prefix puts the argument into the record, so a lost or wrong argument shows up as
    // a different string.
    void tag(const std::string& a) { got.push_back("tag=" + a); }
    // Clip events name their operation by string; an event reaches hit() or tag() through the
    // names bound here, so they must match the "op" values used in the clips below.
    static void reflect(TypeBuilder<EventSink>& t) {
        t.op("hit", &EventSink::hit).op("tag", &EventSink::tag);
    }
};

// A mover that carries its object, like the character controller.
struct Mover : Component, MotionReceiver {
    // Sum of the deltas handed to this mover. It tells motion that went through moveBy() apart
    // from motion written straight to the object.
    Vec3 total{0.0f};
    void moveBy(const Vec3& d) override {
        total += d;
        // The delta is in world space and is added to the world position, so children of the
        // object are carried along.
        gameObject()->setPosition(gameObject()->position() + d);
    }
};

// Builds a clip that holds the object "body" at a fixed x. A single key gives the same value at
// every time, so the body's x tells which clip is playing and, during a fade, with what weight:
// halfway from a clip at 0 to one at 1 reads 0.5.
std::shared_ptr<AnimationClip> constClip(const std::string& name, float x, float length = 1.0f,
                                         bool loop = true) {
    auto c = std::make_shared<AnimationClip>();
    // AnimationLibrary::add() takes just the clip, so this name is the key under which get() and
    // the controllers find it.
    c->name = name;
    c->length = length;
    c->loop = loop;
    // The path "body" is relative to the animated object and must match the child that makeCat()
    // creates.
    c->curves.push_back({"body", AnimationClip::Property::Position, {{0, Vec3(x, 0, 0)}}});
    return c;
}

// Parses a controller from inline JSON. A parse failure is reported with its message but the
// object is still returned, because gtest's ASSERT macros cannot be used in a function that
// returns a value.
std::shared_ptr<const AnimatorController> controllerFrom(const std::string& text) {
    auto c = std::make_shared<AnimatorController>();
    std::string err;
    EXPECT_TRUE(AnimatorController::parse(Json::parse(text), *c, err)) << err;
    return c;
}

// Searches the recent log messages for a substring. It sees everything logged since the last
// log::clearRecent(), so clear first when an older message could match.
bool logHas(const std::string& needle) {
    for (auto& l : log::recent())
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

class AnimTest : public ::testing::Test {
  protected:
    // The clip library, the controller library and the log are shared by the whole process.
    // Clearing them here keeps clips and messages of one test from satisfying another; the
    // component types must be registered before scene JSON can name them.
    void SetUp() override {
        registerAnimTypes();
        registerType<EventSink>("EventSink");
        registerType<Mover>("Mover");
        AnimationLibrary::clear();
        AnimatorController::clear();
        log::clearRecent();
    }
    void TearDown() override {
        AnimationLibrary::clear();
        AnimatorController::clear();
        // The current library is held as a plain pointer, so it is reset in case a test left one
        // set.
        ContentLibrary::setCurrent(nullptr);
    }
    // Advances the whole engine n times, every object in it included. With the default step ten
    // frames make one second, the length of most clips here.
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) e.frame(dt);
    }
    // An object "cat" with a child "body" whose position the clips drive.
    GameObject* makeCat(GameObject* parent = nullptr) {
        GameObject* cat = e.createObject("cat", parent);
        e.createObject("body", cat);
        return cat;
    }
    // Reads the local position, which is what the curves drive, so moving the cat does not change
    // the result. The cat must have a child "body": the lookup is not checked for null.
    float bodyX(GameObject* cat) { return cat->find("body")->localPosition().x; }

    // gtest constructs a new fixture for each test, so every test starts with a fresh engine and
    // scene.
    Engine e;
};

// ---------------- clips ----------------

TEST_F(AnimTest, ClipSamplingPassesKeysEasesAndTakesShortestRotation) {
    AnimationClip c;
    c.length = 1;
    c.loop = false;
    AnimationClip::Curve pos{"", AnimationClip::Property::Position, {{0, Vec3(0.0f)}, {1, Vec3(10, 0, 0)}}};
    EXPECT_FLOAT_EQ(c.sample(pos, 0).x, 0);
    EXPECT_FLOAT_EQ(c.sample(pos, 0.5f).x, 5);
    EXPECT_FLOAT_EQ(c.sample(pos, 1).x, 10);
    EXPECT_FLOAT_EQ(c.sample(pos, 3).x, 10);  // clamped past the end
    // Linear interpolation would give exactly 1 here, a tenth of the way from 0 to 10, so a value
    // strictly between 0 and 1 proves the easing.
    float early = c.sample(pos, 0.1f).x;
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 1);  // eases out of the first key instead of moving linearly

    c.loop = true;
    EXPECT_FLOAT_EQ(c.sample(pos, 1.5f).x, 5);  // wraps

    // Rotation keys are slerped: 350 -> 10 degrees passes through 0, not 180.
    AnimationClip::Curve rot{
        "", AnimationClip::Property::Rotation, {{0, Vec3(0, 350, 0)}, {1, Vec3(0, 10, 0)}}};
    c.loop = false;
    Quat mid = c.sampleRotation(rot, 0.5f);
    // A quaternion and its negative describe the same rotation, so the dot product with the
    // identity may be 1 or -1; the absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(mid, Quat(1, 0, 0, 0))), 1.0f, 1e-5f);
    AnimationClip::Curve quarter{
        "", AnimationClip::Property::Rotation, {{0, Vec3(0.0f)}, {1, Vec3(0, 90, 0)}}};
    // For a rotation curve sample() gives Euler angles in degrees, while sampleRotation() gives
    // the quaternion.
    EXPECT_NEAR(c.sample(quarter, 0.5f).y, 45, 1e-3f);

    // A looping curve that closes on itself keeps moving through the seam.
    AnimationClip loop;
    loop.length = 1;
    loop.loop = true;
    AnimationClip::Curve wave{"",
                              AnimationClip::Property::Position,
                              {{0, Vec3(0.0f)},
                               {0.25f, Vec3(1, 0, 0)},
                               {0.5f, Vec3(0.0f)},
                               {0.75f, Vec3(-1, 0, 0)},
                               {1, Vec3(0.0f)}}};
    // Time 0.02 is 8% of the way to the key at 0.25. Linear motion would give 0.08, but easing
    // from a standstill (3t^2 - 2t^3) just 0.018, so the 0.05 limit fails if the curve pauses at
    // the seam. The next check covers the other side of it.
    EXPECT_GT(loop.sample(wave, 0.02f).x, 0.05f);
    EXPECT_LT(loop.sample(wave, 0.98f).x, -0.05f);
}

// Fixes the interval rule: the start is left out unless includeFrom is set, and the end is
// included. Consecutive frames therefore share a boundary without firing its event twice, and the
// first frame of a clip can still fire an event at its start.
TEST_F(AnimTest, EventsFireOncePerCrossingInEitherDirection) {
    AnimationClip c;
    c.length = 1;
    c.events = {{0.1f, "a", ""}, {0.5f, "b", ""}, {0.9f, "c", ""}};
    // The playhead is not wrapped: on a loop of length 1, going from 0.8 to 1.2 passes "c" at 0.9
    // and then "a" at 1.1. From 0.05 down to -0.2 it passes "c" of the previous loop, at -0.1.
    struct Case {
        bool loop;
        float from, to;
        bool includeFrom;
        std::string want;
    };
    const Case cases[] = {
        {false, 0.0f, 0.5f, false, "a b"}, {false, 0.1f, 0.5f, false, "b"},
        {false, 0.1f, 0.5f, true, "a b"},  {false, 0.5f, 0.5f, false, ""},
        {false, 0.95f, 5.0f, false, ""},  // no loop: nothing past the end
        {true, 0.8f, 1.2f, false, "c a"},  {true, 0.2f, 2.2f, false, "b c a b c a"},
        {true, 0.6f, 0.0f, false, "b a"},  // backwards
        {true, 0.05f, -0.2f, false, "c"},  // backwards across the wrap
    };
    for (auto& k : cases) {
        c.loop = k.loop;
        std::vector<const AnimationClip::Event*> out;
        c.eventsBetween(k.from, k.to, k.includeFrom, out);
        std::string got;
        // Joins the operations in the order they were returned, so the comparison checks order as
        // well as count; backwards playback must list the later event first.
        for (auto* ev : out) got += (got.empty() ? "" : " ") + ev->op;
        EXPECT_EQ(got, k.want) << "loop=" << k.loop << " " << k.from << " -> " << k.to;
    }
    // A nonsense playhead (a clip far shorter than a float can resolve) fires nothing.
    c.loop = true;
    // From 0 to 5 would be about 5e30 loops of this length, far too many to walk one by one, so
    // the function has to give up instead of looping.
    c.length = 1e-30f;
    std::vector<const AnimationClip::Event*> out;
    c.eventsBetween(0, 5, false, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(AnimTest, RootMotionAccumulatesOverLoops) {
    AnimationClip c;
    c.length = 1;
    // One loop moves 2 units along z, and whole loops add up: 2.5 loops give 2 * 2 + 1 = 5. Half a
    // loop before the start is one loop back plus half a loop forward, -2 + 1 = -1.
    c.rootMotion = {{0, Vec3(0.0f)}, {1, Vec3(0, 0, 2)}};
    EXPECT_FLOAT_EQ(c.rootAt(2.5f).z, 5);
    EXPECT_FLOAT_EQ(c.rootAt(-0.5f).z, -1);
    // Far playheads move back by whole loops but stay past the first one.
    EXPECT_FLOAT_EQ(c.rebase(10.5f), 10.5f);
    // 1000.25 loses 999 whole loops and becomes 1.25, not 0.25, so the phase is kept while the
    // playhead still counts as past its first loop. The negative side ends at -0.25.
    EXPECT_NEAR(c.rebase(1000.25f), 1.25f, 1e-3f);
    EXPECT_NEAR(c.rebase(-1000.25f), -0.25f, 1e-3f);
    c.loop = false;
    // Without a loop the motion stops at the last key, and there are no whole loops to take away,
    // so rebase() must return its input.
    EXPECT_FLOAT_EQ(c.rootAt(2.5f).z, 2);
    EXPECT_FLOAT_EQ(c.rebase(5000), 5000);
}

// Errors must carry the path of the offending value, with array indices, so that an author can
// find the place in a large file. The checks look for a substring, leaving the rest of the wording
// free.
TEST_F(AnimTest, ClipParseErrorsNameThePlace) {
    struct Case {
        const char* json;
        const char* error;  // substring; empty = parses
    };
    const Case cases[] = {
        {R"({"length": 0.5, "loop": false, "curves": [{"path": "a/b", "property": "scale",
             "keys": [[0, 1], [0.5, [2, 2, 2]]]}], "events": [{"time": 0.5, "op": "hit"}],
             "rootMotion": [[0, [0, 0, 0]], [0.5, [0, 0, 1]]]})",
         ""},
        {R"({"loop": true})", "length"},
        {R"({"length": 0})", "length"},
        {R"({"lenght": 1})", "unknown key \"lenght\""},
        {R"({"length": 1, "curves": [{"property": "colour", "keys": [[0, 1]]}]})", "curves/0/property"},
        {R"({"length": 1, "curves": [{"property": "position", "keys": [[0.5, 1], [0.2, 1]]}]})",
         "curves/0/keys/1: key times must not decrease"},
        {R"({"length": 1, "curves": [{"property": "position", "keys": [[0, [1, 2]]]}]})", "curves/0/keys/0"},
        {R"({"length": 1, "curves": [{"property": "position", "keys": []}]})", "curves/0/keys"},
        {R"({"length": 1, "events": [{"time": 2, "op": "hit"}]})", "events/0/time"},
        {R"({"length": 1, "events": [{"time": 0.5, "op": ""}]})", "events/0/op"},
        {R"([1, 2])", "expected an object"},
    };
    for (auto& k : cases) {
        AnimationClip clip;
        std::string err;
        bool ok = AnimationLibrary::parse(Json::parse(k.json), clip, err);
        // An empty error string marks the one valid document. Its "loop" is false, so the check
        // below also shows that the file's value was read into the clip.
        if (*k.error == 0) {
            EXPECT_TRUE(ok) << err;
            EXPECT_FALSE(clip.loop);
            // Must be an ASSERT: the following lines index into curves, which would be undefined
            // if it were empty.
            ASSERT_EQ(clip.curves.size(), 1u);
            EXPECT_EQ(clip.curves[0].path, "a/b");
            EXPECT_FLOAT_EQ(clip.curves[0].keys[0].value.y, 1);  // a number stands for all axes
            EXPECT_EQ(clip.events.size(), 1u);
            EXPECT_EQ(clip.rootMotion.size(), 2u);
        } else {
            EXPECT_FALSE(ok) << k.json;
            EXPECT_NE(err.find(k.error), std::string::npos) << "got: " << err;
        }
    }
}

// Every document here must be rejected. Each one is otherwise valid, so that the expected message
// is the one reported: the transition to the missing state "C", for example, carries an exitTime
// and so cannot fail for lack of a condition.
TEST_F(AnimTest, ControllerParseErrors) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"states": {}})", "states"},
        {R"({"states": {"A": {}}, "defaultState": "B"})", "defaultState: no state \"B\""},
        {R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "C", "exitTime": 1}]})",
         "transitions/0/to: no state \"C\""},
        {R"({"states": {"A": {}, "B": {}}, "transitions": [{"from": "A", "to": "B", "when": {"x": true}}]})",
         "transitions/0/when/x: no parameter"},
        {R"({"states": {"A": {}, "B": {}}, "transitions": [{"from": "A", "to": "B"}]})", "needs a \"when\""},
        {R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "A", "exitTime": 1}]})", "itself"},
        {R"({"parameters": {"p": 1}, "states": {"A": {}}})", "parameters/p"},
        {R"({"states": {"A": {"clip": 3}}})", "states/A/clip"},
    };
    for (auto& k : cases) {
        AnimatorController c;
        std::string err;
        EXPECT_FALSE(AnimatorController::parse(Json::parse(k.json), c, err)) << k.json;
        EXPECT_NE(err.find(k.error), std::string::npos) << "got: " << err;
    }
}

// Every value of a valid file, one at a time, replaced by each JSON kind: a clear error or a
// clean parse, never an exception.
TEST_F(AnimTest, ParsersSurviveValuesOfTheWrongKind) {
    const Json clip = Json::parse(R"({"name": "x", "length": 1, "loop": true,
        "curves": [{"path": "a", "property": "rotation", "keys": [[0, [1, 2, 3]], [1, 4]]}],
        "events": [{"time": 0.5, "op": "hit", "arg": "1"}], "rootMotion": [[0, 0], [1, [0, 0, 1]]]})");
    const Json ctl = Json::parse(R"({"parameters": {"p": true}, "defaultState": "A",
        "states": {"A": {"clip": "c", "speed": 1}, "B": {}},
        "transitions": [{"from": "any", "to": "B", "when": {"p": true}, "duration": 0.1, "exitTime": 0.5}]})");
    // One value of each JSON kind, plus some awkward ones: 1e39 is a valid double but exceeds the
    // largest float (about 3.4e38), and -1 is a number of the right kind that some fields must
    // refuse.
    const Json kinds[] = {nullptr, 1e39, -1, "s", Json::array(), Json::array({1, 2}), Json::object(), true};
    int tried = 0;
    // Runs parseFn on copies of doc that each have one value replaced. Flattening lists the leaves
    // by JSON pointer, and walking up through the parents also replaces whole keys, arrays and
    // objects. The walk stops at the empty pointer, so the root itself is not replaced.
    auto each = [&](const Json& doc, auto&& parseFn) {
        // Needs a name of its own: items() refers to the object it is called on, and a temporary
        // would be gone before the loop body ran.
        Json flat = doc.flatten();
        for (auto& [ptr, v] : flat.items()) {
            (void)v;
            // Replace the leaf and each of its parents.
            for (Json::json_pointer p(ptr); !p.empty(); p = p.parent_pointer())
                for (auto& k : kinds) {
                    // A fresh copy per replacement, so exactly one thing is wrong at a time and an
                    // earlier replacement cannot hide a later one.
                    Json bad = doc;
                    bad[p] = k;
                    std::string err;
                    EXPECT_NO_THROW(parseFn(bad, err)) << p.to_string();
                    ++tried;
                }
        }
    };
    each(clip, [](const Json& j, std::string& err) {
        AnimationClip c;
        // Some replacements are still valid, such as true for "loop", so success is accepted; a
        // failure must come with a message.
        if (!AnimationLibrary::parse(j, c, err)) {
            EXPECT_FALSE(err.empty());
        }
    });
    each(ctl, [](const Json& j, std::string& err) {
        AnimatorController c;
        if (!AnimatorController::parse(j, c, err)) {
            EXPECT_FALSE(err.empty());
        }
    });
    // Guards against passing for nothing: if the flattening gave no leaves, no replacement would
    // have been tried.
    EXPECT_GT(tried, 100);
}

// ---------------- libraries and files ----------------

class ContentDir {
  public:
    // Creates a content folder on disk and makes a library on it the current one. The running
    // test's name is part of the path, so different tests do not share files. It must be
    // constructed inside a test, since current_test_info() is null elsewhere.
    ContentDir() {
        dir = std::filesystem::temp_directory_path() /
              ("hc_anim_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "animations");
        std::filesystem::create_directories(dir / "animators");
        lib = std::make_unique<ContentLibrary>(dir);
        ContentLibrary::setCurrent(lib.get());
    }
    // The body runs before the members are destroyed, so the current pointer is cleared while the
    // library it points to still exists.
    ~ContentDir() {
        ContentLibrary::setCurrent(nullptr);
        std::filesystem::remove_all(dir);
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next line of a test reads it. The folder in rel must already exist; the constructor
    // makes "animations" and "animators".
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    std::filesystem::path dir;
    std::unique_ptr<ContentLibrary> lib;
};

TEST_F(AnimTest, LibraryLoadsFilesLazilyAndReportsBadOnesOnce) {
    ContentDir content;
    content.write("animations/wave.json", R"({"length": 2, "curves": [{"path": "", "property": "position",
        "keys": [[0, 0], [2, 4]]}]})");
    content.write("animations/broken.json", R"({"length": 2, "curves": [)");
    content.write("animations/wrong.json", R"({"length": -1})");

    auto wave = AnimationLibrary::get("wave");
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->name, "wave");
    EXPECT_FLOAT_EQ(wave->length, 2);
    // Compares pointers, not contents: the second call must return the cached clip instead of
    // parsing the file again.
    EXPECT_EQ(AnimationLibrary::get("wave"), wave);  // loaded once

    struct Case {
        const char* name;
        const char* error;
    };
    // Covers each way a name can fail: no file, broken JSON, valid JSON with a bad value, a path
    // that leaves the folder, and an empty name.
    const Case bad[] = {{"missing", "cannot open"},
                        {"broken", "not valid JSON"},
                        {"wrong", "length"},
                        {"../animators/x", "not a valid content name"},
                        {"", "not a valid content name"}};
    for (auto& k : bad) {
        // Clearing before each lookup makes sure the message found belongs to this name and not to
        // the one before.
        log::clearRecent();
        EXPECT_FALSE(AnimationLibrary::get(k.name)) << k.name;
        EXPECT_TRUE(logHas(std::string("animation clip \"") + k.name + "\"") && logHas(k.error)) << k.name;
        log::clearRecent();
        // The failure itself is remembered, so a second request returns null again without
        // logging. An animator asking every frame would otherwise flood the log.
        EXPECT_FALSE(AnimationLibrary::get(k.name));
        EXPECT_TRUE(log::recent().empty()) << "reported twice: " << k.name;
    }

    // Code registration wins over files, and the built-in pulse survives clear().
    AnimationLibrary::add(constClip("missing", 1));
    // "missing" had already failed above, so this also shows that add() replaces a remembered
    // failure.
    EXPECT_TRUE(AnimationLibrary::get("missing"));
    AnimationLibrary::clear();
    auto pulse = AnimationLibrary::get("ui_pulse");
    ASSERT_TRUE(pulse);
    EXPECT_FLOAT_EQ(pulse->length, 0.35f);
    EXPECT_FALSE(pulse->loop);
}

TEST_F(AnimTest, AnimatorRunsControllerAndClipFromFiles) {
    ContentDir content;
    content.write("animators/cat.json", R"({"parameters": {"pohyb": false}, "defaultState": "A_idle",
        "states": {"A_idle": {"clip": "idle"}, "A_run": {"clip": "run", "speed": 2}},
        "transitions": [{"from": "A_idle", "to": "A_run", "when": {"pohyb": true}, "duration": 0}]})");
    content.write("animations/idle.json", R"({"length": 1, "curves": [{"path": "body", "property": "position",
        "keys": [[0, [0, 0, 0]]]}]})");
    content.write("animations/run.json", R"({"length": 1, "curves": [{"path": "body", "property": "position",
        "keys": [[0, [3, 0, 0]]]}]})");
    content.write("animators/bad.json", R"({"states": {"A": {}}, "defaultState": "Z"})");

    GameObject* cat = makeCat();
    auto* a = cat->addComponent<Animator>();
    // Only the name is set here; the controller and its clips are found through the current
    // library, so ContentDir must exist first.
    a->controller = "cat";
    frames(1);
    EXPECT_TRUE(a->isInState("A_idle"));
    a->setBool("pohyb", true);
    // The transition has duration 0, so there is no fade, and the frame that enters A_run already
    // counts for it: 2 frames * 0.1 s * speed 2 = 0.4 of a clip of length 1.
    frames(2);
    EXPECT_TRUE(a->isInState("A_run"));
    EXPECT_FLOAT_EQ(bodyX(cat), 3);
    EXPECT_NEAR(a->normalizedTime(), 0.4f, 1e-5f);  // two frames at state speed 2

    // A bad controller file: logged with the file, the animator stays inert.
    GameObject* other = makeCat();
    auto* b = other->addComponent<Animator>();
    b->controller = "bad";
    frames(2);
    EXPECT_TRUE(logHas("animator controller \"bad\"") && logHas("bad.json") && logHas("defaultState"));
    // The controller is rejected as a whole, so even the state "A", which the file does define, is
    // not entered.
    EXPECT_EQ(b->currentState(), "");
    EXPECT_FALSE(b->isInState("A"));
}

// An event whose operation nothing on the object offers is found while the scene is prepared, not
// when the clip plays. The check follows both routes to a clip: the clip list of an Animation, and
// the states of an Animator's controller.
TEST_F(AnimTest, AnEventNoComponentOfTheObjectHasIsAContentErrorAtLoad) {
    ContentDir content;
    content.write("animations/paw.json", R"({"length": 1, "events": [{"time": 0.5, "op": "hit"}]})");
    content.write("animations/swipe.json", R"({"length": 1, "events": [{"time": 0.25, "op": "swipe"}]})");
    content.write("animators/pawing.json", R"({"states": {"A": {"clip": "swipe"}}})");
    struct Case {
        const char* components;
        const char* error;  // empty: loads
    };
    const Case cases[] = {
        {R"([{"type": "Animation", "clips": ["paw"]}, {"type": "EventSink"}])", ""},
        {R"([{"type": "Animation", "clips": ["paw"]}])",
         "scene.json: /objects/0/components/0: animation clip \"paw\" at 0.50 s calls \"hit\", which no "
         "component of \"cat\" has"},
        {R"([{"type": "Animator", "controller": "pawing"}, {"type": "EventSink"}])",
         "animation clip \"swipe\" at 0.25 s calls \"swipe\""},
    };
    for (const Case& c : cases) {
        std::string err;
        // On failure prepareText() returns null and fills err. Nothing is built here; preparing
        // the scene is enough to trigger the check.
        auto tree = content.lib->prepareText(
            std::string(R"({"objects": [{"name": "cat", "components": )") + c.components + "}]}",
            "scene.json", false, err);
        if (!*c.error) {
            EXPECT_NE(tree, nullptr) << c.components << ": " << err;
        } else {
            EXPECT_EQ(tree, nullptr) << c.components;
            EXPECT_NE(err.find(c.error), std::string::npos) << c.components << ": " << err;
        }
    }
}

TEST_F(AnimTest, SceneFieldsAndOperationsAreRegistered) {
    // No files are needed: the clip and the controller are registered from code below, under the
    // names the scene uses.
    ContentLibrary lib(std::filesystem::temp_directory_path());
    AnimationLibrary::add(constClip("swing", 2, 1, false));
    AnimatorController::add("ctl", controllerFrom(R"({"states": {"S1": {"clip": "swing"}, "S2": {}}})"));
    std::string err;
    auto tree = lib.prepareText(R"({"objects": [{"name": "cat", "components": [
            {"type": "Animator", "controller": "ctl", "applyRootMotion": true, "speed": 0.5},
            {"type": "Animation", "clips": ["swing"], "defaultClip": "swing", "playAutomatically": false}],
        "children": [{"name": "body"}]}]})",
                                "test.json", false, err);
    ASSERT_TRUE(tree) << err;
    lib.build(e, *tree, &e.activeScene(), nullptr, true);
    GameObject* cat = e.find("cat");
    ASSERT_TRUE(cat);
    auto* a = cat->getComponent<Animator>();
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->applyRootMotion);
    EXPECT_FLOAT_EQ(a->speed(), 0.5f);
    // The controller names no defaultState, so the animator starts in S1, and it is there before
    // any frame has run.
    EXPECT_TRUE(a->isInState("S1"));
    // The message reaches both components on the object, since each has a "play" operation. "S2"
    // is a state of the controller but no clip of the Animation, so the Animator reacts and the
    // player stays silent, as checked below.
    cat->sendMessage("play", Value("S2"));
    EXPECT_TRUE(a->isInState("S2"));

    auto* anim = cat->getComponent<Animation>();
    ASSERT_TRUE(anim);
    frames(1);
    // A default clip alone does not start the player while playAutomatically is false.
    EXPECT_FALSE(anim->isPlaying());
    cat->sendMessage("play", Value("swing"));
    EXPECT_TRUE(anim->isPlaying("swing"));
    cat->sendMessage("stop");
    EXPECT_FALSE(anim->isPlaying());

    // A misspelt field must fail the load and be named in the error, or the component would
    // quietly run without its controller.
    auto bad = lib.prepareText(
        R"({"objects": [{"name": "x", "components": [{"type": "Animator", "controler": "c"}]}]})", "bad.json",
        false, err);
    EXPECT_FALSE(bad);
    EXPECT_NE(err.find("controler"), std::string::npos) << err;
}

// ---------------- Animator ----------------

const char* kCat = R"({"parameters": {"pohyb": false, "skok": false, "JumpDown": false},
    "defaultState": "A_idle",
    "states": {"A_idle": {"clip": "idle"}, "A_run": {"clip": "run"}, "A_jump_start": {"clip": "jump"},
               "A_jump_idle": {"clip": "air"}},
    "transitions": [
        {"from": "A_idle", "to": "A_run", "when": {"pohyb": true}, "duration": 0.2},
        {"from": "A_run", "to": "A_idle", "when": {"pohyb": false}, "duration": 0.2},
        {"from": "A_jump_start", "to": "A_jump_idle", "exitTime": 1, "duration": 0},
        {"from": "A_jump_idle", "to": "A_idle", "when": {"skok": false, "JumpDown": false}, "duration": 0},
        {"from": "any", "to": "A_jump_idle", "when": {"JumpDown": true}, "duration": 0}]})";

// Animator with the kCat controller and four constant clips. The body's x identifies the state: 0
// idle, 1 run, 5 jump start, 7 in the air.
class AnimatorTest : public AnimTest {
  protected:
    void SetUp() override {
        // The base must go first: it registers the component types and clears the libraries, which
        // would wipe clips added before it.
        AnimTest::SetUp();
        AnimationLibrary::add(constClip("idle", 0));
        AnimationLibrary::add(constClip("run", 1));
        // Short and without a loop, so exit time 1 in the controller means 0.3 s, three frames.
        AnimationLibrary::add(constClip("jump", 5, 0.3f, false));
        AnimationLibrary::add(constClip("air", 7));
        cat = makeCat();
        anim = cat->addComponent<Animator>();
        // Hands over the controller object directly, so these tests need no content folder.
        anim->setController(controllerFrom(kCat));
    }
    GameObject* cat = nullptr;
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, ParameterDrivenTransitionsAndFades) {
    // One row of a continuous run: states, parameters and fades carry over from row to row, so
    // inserting or moving a row changes what the later ones should expect.
    struct Step {
        std::vector<std::pair<const char*, bool>> set;
        const char* play;  // or null
        // Frames to run after the parameters are set and the state is played; x and fading are
        // checked after the last of them.
        int frames;
        const char* state;
        bool fading;
        float x;  // the body's blended position
    };
    // Frames of 0.1 s; fades of 0.2 s.
    const Step steps[] = {
        {{}, nullptr, 1, "A_idle", false, 0},
        {{{"pohyb", true}}, nullptr, 1, "A_run", true, 0.5f},  // half-way: the target counts as current
        {{}, nullptr, 1, "A_run", false, 1},
        {{}, nullptr, 3, "A_run", false, 1},  // conditions still hold: no restart
        {{{"pohyb", false}}, nullptr, 2, "A_idle", false, 0},
        {{}, "A_jump_start", 1, "A_jump_start", false, 5},
        {{{"skok", true}}, nullptr, 2, "A_jump_start", false, 5},  // exit time not reached (0.3 s)
        {{}, nullptr, 2, "A_jump_idle", false, 7},                 // exit time 1 passed
        {{{"skok", false}}, nullptr, 1, "A_idle", false, 0},
        {{{"JumpDown", true}}, nullptr, 1, "A_jump_idle", false, 7},  // from any state
        {{}, nullptr, 3, "A_jump_idle", false, 7},  // "any" does not re-enter the state it is in
    };
    int i = 0;
    for (auto& s : steps) {
        for (auto& [n, v] : s.set) anim->setBool(n, v);
        if (s.play) anim->play(s.play);
        frames(s.frames);
        // During a fade the target is already the current state, which is why the row halfway into
        // A_run expects A_run and x = 0.5.
        EXPECT_TRUE(anim->isInState(s.state)) << "step " << i << ": in " << anim->currentState();
        EXPECT_EQ(anim->inTransition(), s.fading) << "step " << i;
        EXPECT_NEAR(bodyX(cat), s.x, 1e-4f) << "step " << i;
        ++i;
    }
}

TEST_F(AnimatorTest, CrossFadeSpeedAndReversal) {
    // A controller without transitions, so that just the calls below change the state. With kCat,
    // A_run would go back to A_idle by itself because "pohyb" is false.
    anim->setController(
        controllerFrom(R"({"states": {"A_idle": {"clip": "idle"}, "A_run": {"clip": "run"}}})"));
    frames(1);
    anim->crossFade("A_run", 1.0f);
    EXPECT_TRUE(anim->isInState("A_run"));
    EXPECT_FALSE(anim->isInState("A_idle"));
    frames(3);
    // Three frames are 0.3 s of a 1 s fade, so the blend from 0 to 1 stands at 0.3.
    EXPECT_NEAR(bodyX(cat), 0.3f, 1e-4f);
    // Turning back mid-fade continues from the blend instead of jumping.
    anim->crossFade("A_idle", 1.0f);
    frames(1);
    // One frame back takes the weight from 0.3 to 0.2. The way back lasts as long as the way
    // already gone, 0.3 s and not the full second asked for, so two more frames finish it.
    EXPECT_NEAR(bodyX(cat), 0.2f, 1e-4f);
    frames(2);
    EXPECT_TRUE(anim->isInState("A_idle"));
    EXPECT_FALSE(anim->inTransition());
    EXPECT_NEAR(bodyX(cat), 0, 1e-4f);

    // Playback speed scales the clock of the states and the fades.
    anim->play("A_run");
    // Two frames at speed 2 advance the state by 2 * 0.1 * 2 = 0.4; at speed 0 the clock must
    // stand still at that value.
    anim->setSpeed(2);
    frames(2);
    EXPECT_NEAR(anim->normalizedTime(), 0.4f, 1e-5f);
    anim->setSpeed(0);
    frames(2);
    EXPECT_NEAR(anim->normalizedTime(), 0.4f, 1e-5f);
    anim->setSpeed(1);
    // Starts the fade at speed 1 and runs it at speed 2: two frames cover 0.4 s, the whole fade,
    // so the speed in force at each frame is what counts.
    anim->crossFade("A_idle", 0.4f);
    anim->setSpeed(2);
    frames(2);
    EXPECT_FALSE(anim->inTransition());

    // A state without curves on the body puts it back to its rest pose.
    anim->setController(controllerFrom(R"({"states": {"A_run": {"clip": "run"}, "Empty": {}}})"));
    anim->play("A_run");
    frames(1);
    // Makes sure the body really left its rest position; otherwise the check for its return to 0
    // would prove nothing.
    ASSERT_NEAR(bodyX(cat), 1, 1e-5f);
    anim->play("Empty");
    frames(1);
    EXPECT_NEAR(bodyX(cat), 0, 1e-5f);

    // Unknown states change nothing.
    log::clearRecent();
    // Both ways of changing the state must refuse an unknown name and leave the animator in
    // "Empty".
    anim->play("A_fly");
    anim->crossFade("A_fly", 0.2f);
    EXPECT_TRUE(anim->isInState("Empty"));
    EXPECT_TRUE(logHas("no state \"A_fly\""));
}

TEST_F(AnimatorTest, ParametersByNameOrHashAndUnknownOnesWarnOnce) {
    int h = Animator::stringToHash("pohyb");
    EXPECT_EQ(h, Animator::stringToHash("pohyb"));
    EXPECT_NE(h, Animator::stringToHash("skok"));
    // The hash is returned as an int, and this value is above the largest positive int, so it is
    // cast back to unsigned for the comparison.
    EXPECT_EQ(static_cast<uint32_t>(Animator::stringToHash("a")), 0xe40c292cu);  // FNV-1a, stable across runs
    // Sets by hash and reads by name, then the reverse, to show that both address the same
    // parameter.
    anim->setBool(h, true);
    EXPECT_TRUE(anim->getBool("pohyb"));
    anim->setBool("pohyb", false);
    EXPECT_FALSE(anim->getBool(h));

    // kCat has no such parameter. Two writes and one read must together leave a single warning,
    // and the read gives false instead of the value written.
    anim->setBool("letani", true);
    anim->setBool("letani", true);
    EXPECT_FALSE(anim->getBool("letani"));
    int warnings = 0;
    for (auto& l : log::recent()) warnings += l.find("letani") != std::string::npos;
    EXPECT_EQ(warnings, 1);

    anim->setBool("skok", true);
    Json d = anim->dumpState();
    EXPECT_EQ(d["state"], "A_idle");
    EXPECT_EQ(d["parameters"]["skok"], true);
    EXPECT_EQ(d["parameters"]["pohyb"], false);
    // The dump shows the new state and the one it fades from straight away, without a frame in
    // between.
    anim->crossFade("A_run", 0.2f);
    d = anim->dumpState();
    EXPECT_EQ(d["state"], "A_run");
    EXPECT_EQ(d["fadingFrom"], "A_idle");
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesEverything) {
    frames(2);
    float nt = anim->normalizedTime();
    e.setTimeScale(0);
    // Setting a parameter works while time stands still, but no transition is taken until time
    // runs again; the first frame after that takes it.
    anim->setBool("pohyb", true);
    frames(5);
    EXPECT_TRUE(anim->isInState("A_idle"));
    EXPECT_FLOAT_EQ(anim->normalizedTime(), nt);
    e.setTimeScale(1);
    frames(1);
    EXPECT_TRUE(anim->isInState("A_run"));
}

TEST_F(AnimatorTest, EventsFireOncePerCrossingOnTheAnimatedObject) {
    // The sink sits on the object that has the Animator, not on the child the curves move; events
    // are delivered there.
    auto* sink = cat->addComponent<EventSink>();
    auto loop = constClip("steps", 0);
    // The event at 0 needs the start of playback to be included. 0.45 lies between frame times, so
    // rounding in the summed steps cannot move the event into another frame.
    loop->events = {{0.0f, "tag", "start"}, {0.45f, "hit", ""}};
    auto once = constClip("once", 0, 0.3f, false);
    // Placed exactly on the end of the clip, where the playhead then stays; a rule that included
    // the start of each step would fire it every frame.
    once->events = {{0.3f, "hit", ""}};
    AnimationLibrary::add(loop);
    AnimationLibrary::add(once);
    anim->setController(
        controllerFrom(R"({"states": {"Walk": {"clip": "steps"}, "Once": {"clip": "once"}}})"));
    anim->play("Walk");
    frames(25);  // 2.5 s: the start at 0, 1 and 2, the step at 0.45, 1.45 and 2.45
    EXPECT_EQ(sink->got,
              (std::vector<std::string>{"tag=start", "hit", "tag=start", "hit", "tag=start", "hit"}));

    // Across the point where a long-running loop is moved back: still once per crossing.
    sink->got.clear();
    // Starts 0.05 before a loop boundary and runs 0.6 s, to about 1000.55. That passes the start
    // event at 1000 and the step at 1000.45, once each.
    anim->play("Walk", 999.95f);
    frames(6);
    EXPECT_EQ(sink->got, (std::vector<std::string>{"tag=start", "hit"}));
    // Shows that the playhead really was moved back during the run; otherwise it would still read
    // about 1000.
    EXPECT_LT(anim->normalizedTime(), 2);

    sink->got.clear();
    anim->play("Once");
    frames(10);  // stays on the last frame without firing again
    EXPECT_EQ(sink->got, std::vector<std::string>{"hit"});
}

TEST_F(AnimatorTest, RootMotionGoesThroughTheMoverOrMovesTheObject) {
    auto walk = constClip("walk", 0);
    // Moves 2 units along the clip's own z per loop, so half a loop gives 1 unit.
    walk->rootMotion = {{0, Vec3(0.0f)}, {1, Vec3(0, 0, 2)}};
    AnimationLibrary::add(walk);
    auto data = controllerFrom(R"({"states": {"Walk": {"clip": "walk"}}})");

    // Where the mover is placed. Root motion is expected to find one on the object itself or on
    // its parent, and to move the object directly if there is none.
    enum Where { Parent, Own, None };
    struct Case {
        const char* name;
        Where mover;
        bool on;
    };
    const Case cases[] = {{"mover on the parent", Parent, true},
                          {"mover on the object", Own, true},
                          {"no mover", None, true},
                          {"root motion off", Parent, false}};
    for (auto& k : cases) {
        // Each case gets its own holder. The objects of earlier cases stay in the scene and go on
        // moving, so the checks below look at the current one alone.
        GameObject* holder = e.createObject(std::string("holder ") + k.name);
        GameObject* c = makeCat(holder);
        c->setLocalEulerAngles(Vec3(0, 90, 0));  // the clip's forward is world +x
        Mover* m = k.mover == Parent ? holder->addComponent<Mover>()
                   : k.mover == Own  ? c->addComponent<Mover>()
                                     : nullptr;
        auto* a = c->addComponent<Animator>();
        a->setController(data);
        a->applyRootMotion = k.on;
        frames(5);  // half a loop: 1 unit
        // World position, so the result is the same whether the object moved itself or was carried
        // by its parent. All objects start at the origin.
        Vec3 moved = c->position();
        if (!k.on) {
            EXPECT_NEAR(glm::length(moved), 0, 1e-5f) << k.name;
            // No null check is needed: the case with root motion off has a mover on its parent.
            EXPECT_NEAR(glm::length(m->total), 0, 1e-5f) << k.name;
            continue;
        }
        EXPECT_NEAR(moved.x, 1, 1e-4f) << k.name;
        EXPECT_NEAR(moved.z, 0, 1e-4f) << k.name;
        if (m) {
            EXPECT_NEAR(m->total.x, 1, 1e-4f) << k.name;
        }
        if (k.mover == Parent) {
            // The motion must be applied once. If the child moved as well as its parent, its local
            // position would no longer be zero.
            EXPECT_NEAR(glm::length(c->localPosition()), 0, 1e-5f) << "the child stays put";
        }
    }
}

// ---------------- legacy player ----------------

class LegacyTest : public AnimTest {
  protected:
    // Gives the player one clip that moves and ends, "cam", and two constant ones at 0 and 1 for
    // blending. The eased curve of "cam" is symmetric, so half the time gives half the way, x = 5.
    void SetUp() override {
        AnimTest::SetUp();
        auto cam = std::make_shared<AnimationClip>();
        cam->name = "cam";
        cam->loop = false;
        cam->length = 1;
        cam->curves.push_back(
            {"body", AnimationClip::Property::Position, {{0, Vec3(0.0f)}, {1, Vec3(10, 0, 0)}}});
        AnimationLibrary::add(cam);
        AnimationLibrary::add(constClip("low", 0));
        AnimationLibrary::add(constClip("high", 1));
        cat = makeCat();
        player = cat->addComponent<Animation>();
        // Clips are listed by name. play() and state() accept just the names in this list.
        player->clips = {"cam", "low", "high"};
    }
    GameObject* cat = nullptr;
    Animation* player = nullptr;
};

TEST_F(LegacyTest, PlayStopAndRunToTheEnd) {
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->play("nope"));
    EXPECT_EQ(player->state("nope"), nullptr);
    ASSERT_TRUE(player->play("cam"));
    EXPECT_TRUE(player->isPlaying("cam"));
    frames(5);
    EXPECT_NEAR(player->state("cam")->time, 0.5f, 1e-5f);
    EXPECT_NEAR(bodyX(cat), 5, 1e-4f);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    // stop() rewinds the state to 0 but does not sample the clip there, so the body stays at 5.
    EXPECT_FLOAT_EQ(player->state("cam")->time, 0);
    frames(2);
    EXPECT_NEAR(bodyX(cat), 5, 1e-4f);  // a stopped player leaves the pose alone

    // Without a loop the clip ends on its last pose and stops.
    player->play("cam");
    // One frame more than the clip needs, so the result does not depend on whether ten float steps
    // of 0.1 add up to exactly 1.
    frames(11);
    EXPECT_FALSE(player->isPlaying("cam"));
    EXPECT_NEAR(bodyX(cat), 10, 1e-4f);
}

TEST_F(LegacyTest, BackwardsFromTheEndRunsBackAndStops) {
    player->play("cam");
    frames(11);
    ASSERT_NEAR(bodyX(cat), 10, 1e-4f);
    Animation::State* s = player->state("cam");
    s->speed = -1;
    // At a negative speed the clip has to start from its end: a state at time 0 would have nothing
    // left to play. play() keeps the time set here instead of rewinding.
    s->time = s->length();
    player->play("cam");
    frames(5);
    EXPECT_TRUE(player->isPlaying("cam"));
    EXPECT_NEAR(bodyX(cat), 5, 1e-3f);
    // Five frames led back to 0.5; six more go past 0, where the player stops on the first pose.
    frames(6);
    EXPECT_FALSE(player->isPlaying("cam"));
    EXPECT_NEAR(bodyX(cat), 0, 1e-4f);
}

TEST_F(LegacyTest, DisabledStateOrPlayerFreezes) {
    player->play("cam");
    frames(3);
    Animation::State* s = player->state("cam");
    // Disabling the state freezes its time without resetting it, and isPlaying() no longer counts
    // it. Playing the clip again enables it and goes on from 0.3 to 0.4.
    s->enabled = false;
    frames(3);
    EXPECT_NEAR(s->time, 0.3f, 1e-5f);
    EXPECT_FALSE(player->isPlaying("cam"));
    float x = bodyX(cat);
    player->play();       // no default clip: nothing
    player->play("cam");  // continues where it froze
    frames(1);
    EXPECT_NEAR(s->time, 0.4f, 1e-5f);
    EXPECT_GT(bodyX(cat), x);

    // Disabling the whole component and a time scale of 0 must both hold the time at 0.4, and
    // neither may catch up on the lost frames afterwards: one more frame gives 0.5.
    player->setEnabled(false);
    frames(3);
    EXPECT_NEAR(s->time, 0.4f, 1e-5f);
    player->setEnabled(true);
    e.setTimeScale(0);
    frames(3);
    EXPECT_NEAR(s->time, 0.4f, 1e-5f);
    e.setTimeScale(1);
    frames(1);
    EXPECT_NEAR(s->time, 0.5f, 1e-5f);
}

TEST_F(LegacyTest, CrossFadeBlendsThenStopsTheOldClip) {
    player->play("low");
    frames(1);
    player->crossFade("high", 0.4f);
    // Half of the 0.4 s fade. Both clips count as playing, and the body is halfway between 0 and
    // 1.
    frames(2);
    EXPECT_TRUE(player->isPlaying("low"));
    EXPECT_TRUE(player->isPlaying("high"));
    EXPECT_NEAR(bodyX(cat), 0.5f, 1e-4f);
    // Makes 0.5 s in all, past the end of the fade, so the old clip has been stopped and the new
    // one has full weight.
    frames(3);
    EXPECT_FALSE(player->isPlaying("low"));
    EXPECT_TRUE(player->isPlaying("high"));
    EXPECT_NEAR(bodyX(cat), 1, 1e-4f);
    Json d = player->dumpState();
    EXPECT_EQ(d["playing"], true);
    // One entry per clip in the list, "cam" included although it was not played here.
    EXPECT_EQ(d["states"].size(), 3u);
}

TEST_F(LegacyTest, PlaysDefaultClipAutomaticallyAndPulsesLabels) {
    // Needs no child: the pulse scales the object that has the component.
    GameObject* label = e.createObject("label");
    auto* pulse = label->addComponent<Animation>();
    pulse->clips = {"ui_pulse"};
    pulse->defaultClip = "ui_pulse";
    pulse->playAutomatically = true;
    // Half of the clip's 0.35 s, where the scale peaks at 1.25. The player was set up after it was
    // added, so this first frame is also what starts it.
    e.frame(0.175f);
    EXPECT_TRUE(pulse->isPlaying());
    EXPECT_NEAR(label->localScale().x, 1.25f, 1e-4f);
    // Brings the total to 0.375 s, past the end; the last pose returns the label to its normal
    // size.
    e.frame(0.2f);
    EXPECT_FALSE(pulse->isPlaying());
    EXPECT_NEAR(label->localScale().y, 1, 1e-4f);
    // Pulsing again restarts it.
    EXPECT_TRUE(pulse->play());
    e.frame(0.1f);
    // 0.1 s into a new run the scale is clearly above 1, which shows that play() without a name
    // started the default clip from its beginning and not from where it ended.
    EXPECT_GT(label->localScale().z, 1.05f);
}

}  // namespace
}  // namespace hc
