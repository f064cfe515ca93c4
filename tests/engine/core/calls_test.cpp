// Calls by name: send-message, delayed and repeated calls, host messages.
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "engine/core/log.hpp"
#include "tests/engine/core/core_test_util.hpp"

namespace hc::test {
namespace {

// Frames of 1/8 s keep the clocks exact in binary, so due times are unambiguous.
constexpr float kDt = 0.125f;

// Gives each test its own engine, whose clock starts anew. The recorder and the recent log are
// shared by all tests, so they are emptied before each one; otherwise events or warnings of an
// earlier test would be counted.
class Calls : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestTypes();
        Recorder::clear();
        log::clearRecent();
    }
    void TearDown() override { Recorder::clear(); }
    // Advances n frames of 1/8 s, so frames(8) is one second at normal time scale.
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(kDt);
    }
    // True if a recent log line starts with the tag of lvl or of a higher level. The tags must
    // stand in the order of log::Level, as the level is used as their index: Warning looks for
    // "[warning]" and "[error]".
    static bool loggedAtLeast(log::Level lvl) {
        static const char* names[] = {"[debug]", "[info]", "[warning]", "[error]"};
        for (auto& l : log::recent())
            for (int i = static_cast<int>(lvl); i < 4; ++i)
                if (l.rfind(names[i], 0) == 0) return true;
        return false;
    }
    Engine e;
};

TEST_F(Calls, SendMessageReachesEveryComponentWithTheOperation) {
    GameObject* g = e.createObject("G");
    g->addComponent<Probe>();
    g->addComponent<Mute>();
    g->addComponent<Echo>();
    g->addComponent<Probe>()->label = "second";
    // Adding the components may have recorded events of its own, so the list is emptied before the
    // message is sent.
    Recorder::clear();
    // Four components but three answers: Mute has no such operation and is not counted. The
    // answers come in the order the components were added.
    EXPECT_EQ(g->sendMessage("ping"), 3);
    EXPECT_EQ(Recorder::joined(), "G:ping G:echo second:ping");

    // Nobody answering is not an error.
    Recorder::clear();
    EXPECT_EQ(g->sendMessage("noSuchOperation"), 0);
    EXPECT_EQ(e.createObject("Empty")->sendMessage("ping"), 0);
    EXPECT_TRUE(Recorder::events().empty());
    EXPECT_FALSE(loggedAtLeast(log::Level::Warning));
}

TEST_F(Calls, SendMessageSkipsAComponentDestroyedThisFrame) {
    GameObject* g = e.createObject("G");
    Probe* p = g->addComponent<Probe>();
    g->addComponent<Echo>();
    // No frame runs after this, so the message must already pass over a component that is only
    // marked for destruction.
    e.destroy(p);
    Recorder::clear();
    EXPECT_EQ(g->sendMessage("ping"), 1);
    EXPECT_EQ(Recorder::joined(), "G:echo");
}

struct ArgCase {
    const char* op;
    Value arg;
    const char* expected;  // recorded event, or "" when the operation must not run
};

TEST_F(Calls, ArgumentsAndTheirConversionFromText) {
    GameObject* target = e.createObject("Target");
    // A number given as text must be a number throughout, so "12abc" is refused. Floats lose their
    // fraction for an int (2.75 gives 2), while NaN and values beyond the int range, such as 3e9,
    // are refused rather than wrapped.
    const ArgCase cases[] = {
        {"ping", {}, "P:ping"},
        {"ping", Value("ignored"), "P:ping"},  // an argument for a no-argument operation is dropped
        {"takeInt", Value(5), "P:int=5"},
        {"takeInt", Value("42"), "P:int=42"},
        {"takeInt", Value("-7"), "P:int=-7"},
        {"takeInt", Value(2.75f), "P:int=2"},
        {"takeInt", Value("12abc"), ""},
        {"takeInt", Value("99999999999"), ""},
        {"takeInt", {}, ""},
        {"takeInt", Value(3e9f), ""},
        {"takeInt", Value(std::numeric_limits<float>::quiet_NaN()), ""},
        {"takeFloat", Value(2.5f), "P:float=2.500000"},
        {"takeFloat", Value("0.25"), "P:float=0.250000"},
        {"takeFloat", Value(3), "P:float=3.000000"},
        {"takeFloat", Value("fast"), ""},
        {"takeString", Value("hello"), "P:string=hello"},
        {"takeString", Value(17), "P:string=17"},
        {"takeString", Value(""), "P:string="},
        {"takeObject", Value(Ref<GameObject>(target)), "P:object=Target"},
        {"takeObject", Value("Target"), "P:object=null"},  // text never names an object
    };
    Probe* p = makeTarget(e, "P");
    for (const ArgCase& c : cases) {
        Recorder::clear();
        // The result says only that the operation exists. It is true even when the argument cannot
        // be converted and the operation therefore does not run.
        EXPECT_TRUE(p->call(c.op, c.arg)) << c.op;
        EXPECT_EQ(Recorder::joined(), c.expected) << c.op << " with " << c.arg.asString();
    }
    EXPECT_FALSE(p->call("noSuchOperation"));
}

TEST_F(Calls, InvokeRunsOnScaledTime) {
    Probe* p = makeTarget(e, "P");
    p->invoke("ping", 0.5f);
    EXPECT_TRUE(p->isInvoking("ping"));
    EXPECT_TRUE(p->isInvoking());
    EXPECT_FALSE(p->isInvoking("takeInt"));
    Recorder::clear();
    frames(3);  // t = 0.375
    EXPECT_TRUE(Recorder::events().empty());
    frames(1);  // t = 0.5
    EXPECT_EQ(Recorder::joined(), "P:ping");
    EXPECT_FALSE(p->isInvoking("ping"));
    // Another full second passes to show that a plain invoke fires once.
    frames(8);
    EXPECT_EQ(Recorder::joined(), "P:ping");
}

TEST_F(Calls, InvokeRepeatingAndCancel) {
    Probe* p = makeTarget(e, "P");
    p->invokeRepeating("ping", 0.25f, 0.5f);
    Recorder::clear();
    frames(15);  // up to t = 1.875: calls at 0.25, 0.75, 1.25, 1.75
    EXPECT_EQ(Recorder::events().size(), 4u);
    EXPECT_TRUE(p->isInvoking("ping"));
    // Cancelling between two calls must drop the one due at 2.25, which the eight frames below
    // would otherwise reach.
    p->cancelInvoke("ping");
    EXPECT_FALSE(p->isInvoking("ping"));
    frames(8);
    EXPECT_EQ(Recorder::events().size(), 4u);

    // cancelInvoke() without a name cancels every call of this component only.
    Probe* other = makeTarget(e, "Other");
    p->invoke("ping", 0.125f);
    p->invokeRepeating("takeInt", 0.125f, 0.125f);
    // Same operation and delay as the call of p, so only the owner tells the two apart.
    other->invoke("ping", 0.125f);
    p->cancelInvoke();
    EXPECT_FALSE(p->isInvoking());
    EXPECT_TRUE(other->isInvoking());
    Recorder::clear();
    frames(2);
    EXPECT_EQ(Recorder::joined(), "Other:ping");
}

TEST_F(Calls, RepeatingWithRateZeroFiresOncePerFrame) {
    Probe* p = makeTarget(e, "P");
    // With no interval the call is due again as soon as it has run, so it must be limited to one
    // run per frame or the frame would never end.
    p->invokeRepeating("ping", 0.0f, 0.0f);
    Recorder::clear();
    frames(5);
    EXPECT_EQ(Recorder::events().size(), 5u);
}

TEST_F(Calls, AMissingOperationIsIgnored) {
    Probe* p = makeTarget(e, "P");
    // Both unknown names come due before the ping at 0.25, so the test also shows that they do not
    // hold up later calls.
    p->invoke("noSuchOperation", 0.125f);
    p->invokeRepeating("alsoMissing", 0.0f, 0.125f);
    p->invoke("ping", 0.25f);
    Recorder::clear();
    frames(4);
    EXPECT_EQ(Recorder::joined(), "P:ping");
    EXPECT_FALSE(loggedAtLeast(log::Level::Warning));
}

TEST_F(Calls, TimeScaleZeroHoldsDelayedCalls) {
    Probe* p = makeTarget(e, "P");
    p->invoke("ping", 0.25f);
    p->invokeRepeating("takeInt", 0.125f, 0.125f);
    frames(1);  // t = 0.125: the repeating call ran once, with no argument, so it recorded nothing
    e.setTimeScale(0.0f);
    Recorder::clear();
    // At scale 0 these frames add nothing to the scaled clock, which stays at 0.125.
    frames(20);
    EXPECT_TRUE(Recorder::events().empty());
    EXPECT_TRUE(p->isInvoking("ping"));
    e.setTimeScale(1.0f);
    // One frame brings the clock to 0.25, the original due time: the pause delayed the call but
    // neither lost it nor started its delay over.
    frames(1);
    EXPECT_EQ(Recorder::joined(), "P:ping");
}

TEST_F(Calls, ADestroyedTargetIsNeverCalled) {
    // Destroyed before its call is due.
    Probe* a = makeTarget(e, "A");
    a->invoke("ping", 0.25f);
    a->invokeRepeating("ping", 0.125f, 0.125f);
    e.destroy(a->gameObject());
    // Destroyed in the frame its call is due, before delayed calls run.
    Probe* b = makeTarget(e, "B");
    b->invoke("ping", 0.125f);
    // Update comes before the delayed calls of the same frame, so the object is already marked for
    // destruction when its ping is due at 0.125.
    b->on[Probe::Update] = [](Probe& self) { self.gameObject()->engine().destroy(self.gameObject()); };
    // Only the component destroyed, the object stays.
    Probe* c = makeTarget(e, "C");
    c->invoke("ping", 0.125f);
    e.destroy(c);
    // Destroyed later with a delay: calls due before that still run.
    Probe* d = makeTarget(e, "D");
    d->invokeRepeating("ping", 0.125f, 0.25f);
    // The repeating call is due at 0.125, 0.375 and 0.625. The object goes at 0.5, so exactly the
    // first two are heard.
    e.destroy(d->gameObject(), 0.5f);
    Recorder::clear();
    frames(8);
    // Collects the pings only, so other recorded events, such as those around destruction, do not
    // disturb the comparison.
    std::string pings;
    for (auto& ev : Recorder::events())
        if (ev.find(":ping") != std::string::npos) pings += ev + " ";
    EXPECT_EQ(pings, "D:ping D:ping ");
}

TEST_F(Calls, InvokeWithNoDelayRunsAfterThisFramesUpdate) {
    Probe* p = makeTarget(e, "P");
    p->on[Probe::Update] = [](Probe& self) {
        Recorder::add("update");
        self.invoke("ping", 0.0f);
        self.on[Probe::Update] = nullptr;
    };
    p->on[Probe::Late] = [](Probe&) { Recorder::add("late"); };
    Recorder::clear();
    frames(1);
    // Even with zero delay the call is not made inside invoke(): it waits for the delayed calls,
    // which run between Update and the late step.
    EXPECT_EQ(Recorder::joined(), "update P:ping late");
}

// ---- host messages ----

TEST_F(Calls, HostMessagesAreDeliveredBetweenFramesToTheNamedActiveObject) {
    // Carries the same name as the target and is created first, so a lookup by name that ignored
    // the active state would find this one.
    GameObject* hidden = e.createObject("ADSS");
    hidden->addComponent<Probe>()->label = "hidden";
    hidden->setActive(false);
    GameObject* bridge = e.createObject("ADSS");
    Probe* bp = bridge->addComponent<Probe>();
    bp->label = "bridge";
    // Keeps the hooks' own events out of the list; the late step is recorded by hand to mark how
    // far the frame has come.
    bp->recordHooks = false;
    bp->on[Probe::Late] = [](Probe&) { Recorder::add("late"); };
    bridge->addComponent<Echo>();
    e.frame(kDt);
    Recorder::clear();

    e.postMessage("ADSS", "takeString", "-1");
    e.postMessage("ADSS", "takeInt", "42");
    e.postMessage("ADSS", "ping", "ignored");
    // Posting from another thread is allowed. Joining at once fixes this message as the fourth in
    // the queue, so the expected order is certain.
    std::thread([&] { e.postMessage("ADSS", "takeFloat", "0.5"); }).join();
    EXPECT_TRUE(Recorder::events().empty()) << "queued, not delivered at once";
    e.frame(kDt);
    // Messages go out after the frame's late step, in the order posted and with their text
    // converted as for other calls. The ping reaches both components of the object.
    EXPECT_EQ(Recorder::joined(),
              "late bridge:string=-1 bridge:int=42 bridge:ping ADSS:echo bridge:float=0.500000");
    Recorder::clear();
    e.frame(kDt);
    EXPECT_EQ(Recorder::joined(), "late") << "each message once";
}

// Four ways to miss: no such object, an object without the operation, an inactive object and an
// empty name. Each message is dropped without an event or a warning.
TEST_F(Calls, HostMessagesWithoutATargetAreDropped) {
    makeTarget(e, "Known");
    GameObject* off = e.createObject("Asleep");
    off->addComponent<Probe>();
    off->setActive(false);
    // A first frame gets the objects' own start-up out of the way, so that the events checked
    // below can only come from the messages.
    e.frame(kDt);
    Recorder::clear();
    e.postMessage("Nobody", "ping", "");
    e.postMessage("Known", "noSuchOperation", "x");
    e.postMessage("Asleep", "ping", "");
    e.postMessage("", "ping", "");
    e.frame(kDt);
    EXPECT_TRUE(Recorder::events().empty()) << Recorder::joined();
    EXPECT_FALSE(loggedAtLeast(log::Level::Warning));
}

}  // namespace
}  // namespace hc::test
