/*
 * Drives the event manager, its listeners and a host-configured element against a scripted host,
 * checking what goes out and what an answer does. Enabling a component sends a registration that
 * names an object, a method on it and a value; the scripted host answers from its config, and the
 * tests run frames before looking for the effect. Effects are read from the Recorder, the log and
 * the objects' active flags. These stores and the bridge's call list carry over between steps, so
 * the loops clear the ones they compare before each case.
 */
#include "game/publisher/host_event.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include "game/publisher/adss.hpp"
#include "game/publisher/host_element.hpp"
#include "tests/game/publisher/publisher_test_util.hpp"

namespace hc::game::test {
namespace {

// A host-configured button as the launch screens build them.
class TestElement : public HostElement {
  public:
    // Counted apart because the two hooks run at different rates: the click is bound once, while
    // the after-registration hook runs on each enable.
    int binds = 0;
    int enables = 0;
    std::vector<std::string> answers;
    // The op name has to equal what callbackMethod() returns: the registration hands that name to
    // the host, and the answer comes back under it.
    static void reflect(TypeBuilder<TestElement>& t) { t.op("setPolicy", &HostElement::hostAnswer); }

  protected:
    std::string_view registrationMethod() const override { return "SetPolicy"; }
    std::string_view callbackMethod() const override { return "setPolicy"; }
    void bindClick() override { ++binds; }
    void afterRegistration() override { ++enables; }
    // Reached only by answers that leave the element visible. A "-1" hides the element instead, so
    // the list stays empty.
    void answered(const std::string& a) override { answers.push_back(a); }
};

class HostEvents : public PublisherTest {
  protected:
    void SetUp() override {
        PublisherTest::SetUp();
        registerType<TestElement, HostElement>("TestElement");
    }

    // A listener whose event pings `target` (no event when target is empty).
    HostEventByAnd* listener(const std::string& name, const std::string& target) {
        auto* h = e.createObject(name)->addComponent<HostEventByAnd>();
        if (!target.empty()) h->ue.add(hc::test::makeTarget(e, target)->gameObject(), "ping");
        Recorder::clear();  // the target's creation hooks
        return h;
    }

    // Expected arguments in sending order: the object to answer, the method to call on it, then
    // the manager's TestValue.
    static std::vector<std::string> registration(const std::string& object, const std::string& value) {
        return {object, "hostSetHostEvent", value};
    }
};

TEST_F(HostEvents, TheFirstListenerCreatesTheManagerAndTheRegistrationGoesOutTwice) {
    EXPECT_EQ(e.findObjectOfType<HostEventByAndMgr>(), nullptr);
    listener("Listener1", "");
    auto sent = callsTo("SetHostEvent");
    // One call comes from the new manager's own enable and one from the listener that caused it to
    // be created.
    ASSERT_EQ(sent.size(), 2u);
    for (auto& c : sent) EXPECT_EQ(c.args, registration("HostEventByAndMgr", "-1"));

    HostEventByAndMgr* mgr = HostEventByAndMgr::Ins();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(mgr->gameObject()->name(), "HostEventByAndMgr");
    EXPECT_TRUE(mgr->gameObject()->scene()->persistent);
    EXPECT_TRUE(mgr->FirstEnable);
    EXPECT_TRUE(logged("refreshing the host event registration"));

    // Later listeners, and every re-enable, register once each.
    HostEventByAnd* second = listener("Listener2", "");
    EXPECT_EQ(callsTo("SetHostEvent").size(), 3u);
    // Switching off sends nothing and switching on sends one, so the count goes from 3 to 4 here
    // and to 5 for the manager below.
    second->gameObject()->setActive(false);
    second->gameObject()->setActive(true);
    EXPECT_EQ(callsTo("SetHostEvent").size(), 4u);
    mgr->gameObject()->setActive(false);
    mgr->gameObject()->setActive(true);
    EXPECT_EQ(callsTo("SetHostEvent").size(), 5u);
}

TEST_F(HostEvents, AManagerPlacedInTheSceneIsUsedUnderItsOwnName) {
    GameObject* placed = e.createObject("EventsHub");
    // Kept inactive while the component is added, so that TestValue is already "7" when the first
    // enable sends it.
    placed->setActive(false);
    placed->addComponent<HostEventByAndMgr>()->TestValue = "7";
    placed->setActive(true);
    listener("Listener", "");
    auto sent = callsTo("SetHostEvent");
    ASSERT_EQ(sent.size(), 2u);  // its own enable, then the listener's
    for (auto& c : sent) EXPECT_EQ(c.args, registration("EventsHub", "7"));
    EXPECT_EQ(e.find("HostEventByAndMgr"), nullptr);
}

TEST_F(HostEvents, OnlyAnExactMinusOneFiresEveryActiveListener) {
    listener("A", "TargetA");
    listener("Empty", "");
    listener("B", "TargetB");
    // Two ways of being out of play: this listener's object is inactive, while the next one has
    // only its component disabled. Neither may fire.
    listener("Off", "TargetOff")->gameObject()->setActive(false);
    listener("Disabled", "TargetDisabled")->setEnabled(false);
    GameObject* mgr = HostEventByAndMgr::Ins()->gameObject();
    // Lets anything pending from the registrations above run out, so that the cases start from
    // silence.
    frames();
    ASSERT_TRUE(Recorder::events().empty());

    struct Case {
        const char* answer;
        const char* fired;
    };
    // The answer is compared as text, so a trailing space is enough to miss. The repeated "-1" at
    // the end shows that firing is not used up by the first match or blocked by the misses
    // between.
    const Case cases[] = {{"-1", "TargetA:ping TargetB:ping"},
                          {"1", ""},
                          {"", ""},
                          {"-1 ", ""},
                          {"-1", "TargetA:ping TargetB:ping"}};
    for (const Case& c : cases) {
        Recorder::clear();
        // Has to come before the re-enable below, because that registration is what the host
        // answers from this config.
        host_->setConfig({{"SetHostEvent", c.answer}});
        // The manager's own enable registers; the host answers that one registration.
        mgr->setActive(false);
        mgr->setActive(true);
        frames();
        EXPECT_EQ(Recorder::joined(), c.fired) << "answer \"" << c.answer << "\"";
        EXPECT_TRUE(logged(std::string("hostSetHostEvent: ") + c.answer)) << c.answer;
    }
}

TEST_F(HostEvents, AnElementAnsweredMinusOneHidesItself) {
    struct Case {
        const char* answer;
        bool hidden;
    };
    for (const Case& c : {Case{"-1", true}, Case{"1", false}, Case{"", false}}) {
        // Each round uses the same object name, so a hiding line left from the "-1" round would
        // otherwise satisfy the check in the next ones.
        log::clearRecent();
        host_->setConfig({{"SetPolicy", c.answer}});
        auto* el = e.createObject("PolicyButton")->addComponent<TestElement>();
        frames();
        EXPECT_EQ(el->gameObject()->activeSelf(), !c.hidden) << c.answer;
        EXPECT_EQ(logged("隐藏PolicyButton"), c.hidden) << c.answer;
        if (c.hidden)
            EXPECT_TRUE(el->answers.empty());
        else
            EXPECT_EQ(el->answers, std::vector<std::string>{c.answer});
        // Answers are addressed by object name, so the old PolicyButton must be gone before the
        // next round creates another.
        e.destroy(el->gameObject());
        frames(1);
    }
}

TEST_F(HostEvents, AnElementRegistersOnEveryEnableAndBindsItsClickOnce) {
    host_->setConfig({{"SetPolicy", "-1"}});
    GameObject* go = e.createObject("MoreGames");
    go->setActive(false);
    auto* el = go->addComponent<TestElement>();
    el->TestValue = "abc";
    go->setActive(true);
    auto sent = callsTo("SetPolicy");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args, (std::vector<std::string>{"MoreGames", "setPolicy", "abc"}));
    frames();
    EXPECT_FALSE(go->activeSelf());

    // The scene shows it again: it asks the host again and keeps its one click binding.
    host_->setConfig({{"SetPolicy", "yes"}});
    go->setActive(true);
    frames();
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(callsTo("SetPolicy").size(), 2u);
    EXPECT_EQ(el->binds, 1);
    EXPECT_TRUE(el->FirstEnable);
    EXPECT_EQ(el->enables, 2);
    // The first answer, "-1", hid the element and was not passed on, so "yes" is the only entry
    // after two registrations.
    EXPECT_EQ(el->answers, std::vector<std::string>{"yes"});
}

// Fails on every call, so the test below passes only if the exception stops before it reaches the
// caller.
struct ThrowingHost : Host {
    void call(const std::string& method, const std::vector<std::string>&) override {
        throw std::runtime_error("no method " + method);
    }
};

TEST_F(HostEvents, WithoutAWorkingHostEverythingReturnsQuietly) {
    struct Case {
        const char* name;
        // A factory instead of a ready host, because setHost takes ownership and each case needs
        // its own.
        std::unique_ptr<Host> (*make)();
    };
    const Case cases[] = {
        {"no host", [] { return std::unique_ptr<Host>(); }},
        {"host lacking the methods", [] { return std::unique_ptr<Host>(new ScriptedHost()); }},
        {"host that throws", [] { return std::unique_ptr<Host>(new ThrowingHost()); }},
    };
    HostEventByAndMgr::Ins();  // so each case makes the same calls
    for (const Case& c : cases) {
        HostBridge::setHost(c.make());
        HostBridge::clearCalls();
        Recorder::clear();
        int grants = 0;
        ADSS* ads = ADSS::Ins();
        // ShowRewardVideoAd is among the calls below. The count must stay 0, since asking for the
        // ad without an answer earns nothing.
        ads->rewardCallback = [&grants] { ++grants; };
        for (const char* op : {"ShowCustomAd", "ShowAD_JL", "ShowRewardVideoAd", "StartGame", "GameExit",
                               "CleanPackageData", "ShowAD_Panel", "ShowAD_Test"})
            EXPECT_TRUE(ads->call(op)) << c.name << ": " << op;
        HostEventByAnd* l = listener("Listener", "Target");
        auto* el = e.createObject("Policy")->addComponent<TestElement>();
        frames(10);

        EXPECT_EQ(grants, 0) << c.name;
        EXPECT_TRUE(Recorder::events().empty()) << c.name;
        EXPECT_TRUE(el->gameObject()->activeSelf()) << c.name;
        EXPECT_TRUE(el->answers.empty()) << c.name;
        // Every call was still attempted and recorded for the dump.
        EXPECT_EQ(HostBridge::calls().size(), 8u + 1u + 1u) << c.name;
        // One and not two: the manager was created before the loop, so only the listener registers
        // here.
        EXPECT_EQ(callsTo("SetHostEvent").size(), 1u) << c.name;
        EXPECT_EQ(callsTo("SetPolicy").size(), 1u) << c.name;

        // The callback holds a reference to this round's grants, and the ADSS instance outlives
        // the round, so it must be dropped before grants goes out of scope.
        ads->rewardCallback = nullptr;
        e.destroy(l->gameObject());
        e.destroy(el->gameObject());
        frames(1);
    }
}

}  // namespace
}  // namespace hc::game::test
