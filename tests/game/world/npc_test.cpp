// People and spiders: reactions to the cat and the television, the cool-down of a seated
// person, bites until death, the proximity trigger's start-up halt, and walkers reined in.
#include "game/world/destructible.hpp"
#include "game/world/people.hpp"
#include "game/world/spider.hpp"
#include "tests/game/world/world_fixture.hpp"

namespace hc::game::test {
namespace {

class NpcTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        for (const char* n : {"Idle1", "Cheer", "Duck", "Sitidle", "Walk", "MOVE", "deathNormal", "bite"}) {
            auto c = std::make_shared<AnimationClip>();
            c->name = n;
            // Death and bite play once and the rest repeat, so a crawl or an idle pose is still
            // playing however long a test waits.
            c->loop = std::string_view(n) != "deathNormal" && std::string_view(n) != "bite";
            AnimationLibrary::add(c);
        }
        for (const char* n : {"people_oh", "people_laugh", "people_gasp", "spider_squish"})
            AudioClips::add(n, AudioClip::fromSamples(n, std::vector<std::int16_t>(4410, 500), 1, 44100));
    }
    Collider& catCollider() { return *catModel->getComponent<Collider>(); }

    // This builds a person whose states are known by name. The name and the clip part ways twice:
    // Idle plays "Idle1", and Seek borrows "Walk". Seek is also the one state given its own kind.
    NpcStateMachine* person(const std::string& name, std::string initial = "Idle") {
        GameObject* p = e().createObject(name);
        auto* anim = p->addComponent<Animation>();
        anim->clips = {"Idle1", "Cheer", "Duck", "Walk"};
        p->addComponent<AudioSource>()->clip = "people_oh";
        auto* m = p->addComponent<NpcStateMachine>();
        for (const char* s : {"Idle", "Cheer", "Duck", "Seek", "Walk"}) {
            NpcState st;
            st.desc.name = s;
            st.desc.clip = std::string(s) == "Idle" ? "Idle1" : std::string(s) == "Seek" ? "Walk" : s;
            if (st.desc.name == "Seek") st.desc.kind = npc::StateKind::Seek;
            m->states.push_back(st);
        }
        m->initialState = std::move(initial);
        return m;
    }
};

TEST_F(NpcTest, AnIdlePersonCheersOrDucksAtTheCatAndTheTelevisionOthersIgnoreBoth) {
    NpcStateMachine* idle = person("idle");
    NpcStateMachine* busy = person("busy", "Walk");
    GameObject* volume = e().createObject("volume");
    auto* near = volume->addComponent<SwichStateAi>();
    // The two machines are wired to separate components, so the cat's entry and the television's
    // message can be tested without one disturbing the other.
    near->fsm = idle;
    GameObject* tv = e().createObject("tv");
    tv->addComponent<SwichStateAi>()->fsm = busy;
    auto* lonely = e().createObject("lonely")->addComponent<SwichStateAi>();
    frames(1);

    // Something that is not the cat changes nothing.
    near->onTriggerEnter(*floor->getComponent<Collider>());
    EXPECT_EQ(idle->currentStateName(), "Idle");
    near->onTriggerEnter(catCollider());
    // The reaction is drawn at random, so either name is accepted here and the one drawn is kept
    // to show that a second entry does not change it.
    const std::string reaction(idle->currentStateName());
    EXPECT_TRUE(reaction == "Cheer" || reaction == "Duck") << reaction;
    EXPECT_TRUE(sounding("people_oh"));
    // Already reacting, so not idle: the next entry changes nothing.
    near->onTriggerEnter(catCollider());
    EXPECT_EQ(idle->currentStateName(), reaction);

    // The television's message reaches a walking person, who is not idle and ignores it.
    EXPECT_EQ(tv->sendMessage("a1"), 1);
    EXPECT_EQ(busy->currentStateName(), "Walk");
    busy->changeState("Idle");
    tv->sendMessage("a1");
    EXPECT_NE(busy->currentStateName(), "Idle");
    // Without a machine both are ignored, and nothing breaks.
    lonely->a1();
    lonely->onTriggerEnter(catCollider());

    // Both reactions turn up over a few draws, each logged as its number.
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        // The person goes back to Idle before each draw, since a reaction already under way would
        // swallow the message and the same name would be seen again.
        idle->changeState("Idle");
        near->a1();
        seen.insert(std::string(idle->currentStateName()));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Cheer", "Duck"}));
    EXPECT_TRUE(loggedContaining("0") && loggedContaining("1"));
}

TEST_F(NpcTest, ACrashStartlesTheIdleNearItAndTurnsTheirHeadsNotFarOrUpstairs) {
    struct Who {
        const char* name;
        Vec3 at;
        const char* initial;
        const char* after;
        bool looks;
    };
    // The last two columns are separate because turning the head does not depend on being idle:
    // the walker looks but keeps walking. The upstairs person is just 1 away along the floor, so
    // it is the height of 2.6 that rules them out.
    const Who people[] = {
        {"near", {2, 0, 0}, "Idle", "Duck", true},       // the crash is to their left
        {"walking", {-2, 0, -1}, "Walk", "Walk", true},  // and to their right
        {"far", {7, 0, 0}, "Idle", "Idle", false},
        {"upstairs", {1, 2.6f, 0}, "Idle", "Idle", false},
    };
    std::vector<NpcStateMachine*> machines;
    for (const Who& w : people) {
        NpcStateMachine* m = person(w.name, w.initial);
        m->gameObject()->setPosition(w.at);
        // The head is a child found by the name in watchPart, so its local yaw is the turn
        // relative to the person's body.
        e().createObject("head", m->gameObject())->setLocalPosition({0, 1.6f, 0});
        m->watchPart = "head";
        machines.push_back(m);
    }
    GameObject* vase = e().createObject("vase");
    vase->setPosition({0, 0.1f, 0});
    vase->addComponent<Rigidbody>();
    vase->addComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    vase->addComponent<MeshRenderer>();
    auto* d = vase->addComponent<Destructible>();
    d->fracturedPrefab = "test_shards";
    // The vase settles first, and the silence checked next shows that dropping into place startles
    // nobody.
    seconds(0.6f);
    frames(1);
    EXPECT_FALSE(sounding("people_gasp"));

    d->onCollisionEnter(hitBy(thing(), {0, -5, 0}));
    ASSERT_TRUE(d->frac);
    EXPECT_TRUE(sounding("people_gasp"));
    // The state changes at once but the heads ease round, so they get half a second before their
    // angles are read.
    seconds(0.5f);
    for (size_t i = 0; i < machines.size(); ++i) {
        SCOPED_TRACE(people[i].name);
        EXPECT_EQ(machines[i]->currentStateName(), people[i].after);
        // Size alone is compared here because the crash lies to the left of one person and to the
        // right of the other; the signs are checked after the loop.
        const float yaw = machines[i]->gameObject()->find("head")->localEulerAngles().y;
        if (people[i].looks)
            EXPECT_GT(std::abs(yaw), 50.0f);
        else
            EXPECT_NEAR(yaw, 0.0f, 0.01f);
    }
    // The crash on their left: the near one's head turns left, no further than the limit.
    EXPECT_NEAR(machines[0]->headYaw(), -machines[0]->watchLimit, 5.0f);
    // From (-2, -1) to the crash at the origin is 2 to the right and 1 ahead, about 63 degrees,
    // hence a positive yaw. The near person would need a full 90 degrees to the left and stops at
    // the limit.
    EXPECT_GT(machines[1]->headYaw(), 0.0f);

    // The look lasts a moment, then the heads come back to the front.
    seconds(kStartleLook + 1.0f);
    for (NpcStateMachine* m : machines) EXPECT_NEAR(m->headYaw(), 0.0f, 1.0f);
}

TEST_F(NpcTest, AHeadFollowsTheCatWithinItsRadiusEasingRoundNotSnapping) {
    NpcStateMachine* m = person("watcher");
    e().createObject("head", m->gameObject())->setLocalPosition({0, 1.6f, 0});
    m->watchPart = "head";
    m->watchRadius = 3.5f;
    m->cachePoint = 2;  // the finder follows the cat every frame
    // At 10 units the cat is far outside the 3.5 radius, so this first stretch shows the head at
    // rest.
    catRoot->setPosition({10, 0, 0});
    seconds(0.5f);
    EXPECT_NEAR(m->headYaw(), 0.0f, 0.01f);

    // The distance is the root of 8, about 2.83, which is inside the radius of 3.5.
    catRoot->setPosition({2, 0, 2});  // ahead and to the right: 45 degrees
    frames(1);
    const float first = m->headYaw();
    EXPECT_GT(first, 0.0f);
    // Under 20 of the 45 degrees after one frame shows that the turn is spread over time instead
    // of being set outright.
    EXPECT_LT(first, 20.0f);
    seconds(1.0f);
    EXPECT_NEAR(m->headYaw(), 45.0f, 1.0f);
    EXPECT_NEAR(m->gameObject()->find("head")->localEulerAngles().y, 45.0f, 1.0f);
    // Out of reach again: the head eases back.
    catRoot->setPosition({-10, 0, 0});
    seconds(1.0f);
    EXPECT_NEAR(m->headYaw(), 0.0f, 1.0f);
}

TEST_F(NpcTest, ASeatedPersonReactsOnceWithinItsCoolDown) {
    GameObject* worker = e().createObject("worker");
    auto* anim = worker->addComponent<Animation>();
    anim->clips = {"Sitidle", "Idle1"};
    anim->defaultClip = "Idle1";
    worker->addComponent<AudioSource>();
    auto* react = e().createObject("volume")->addComponent<ChangeAnimation>();
    // The reacting component sits on the trigger volume and drives the worker through this
    // reference, taking one of the two voices from klip.
    react->Animace = worker;
    react->klip = {"people_oh", "people_laugh"};
    anim->play("Idle1");
    frames(1);
    react->onTriggerEnter(catCollider());
    EXPECT_TRUE(react->pauza);
    EXPECT_TRUE(sounding("people_oh") || sounding("people_laugh"));
    seconds(1.0f);
    EXPECT_TRUE(anim->isPlaying("Sitidle"));
    EXPECT_FALSE(anim->isPlaying("Idle1"));
    // A second entry 1 s later: no second reaction (the voice is not started again).
    anim->play("Idle1");
    // One second in, pauza is still set. The worker was put back to "Idle1" just before, so a
    // second reaction would show as a change to "Sitidle".
    react->onTriggerEnter(catCollider());
    seconds(0.5f);
    EXPECT_TRUE(anim->isPlaying("Idle1"));
    seconds(1.6f);  // 3.1 s after the first
    EXPECT_FALSE(react->pauza);
    // With pauza cleared by 3.1 s, the same entry works again, so the cool-down delays reactions
    // and does not end them.
    react->onTriggerEnter(catCollider());
    seconds(0.5f);
    EXPECT_TRUE(anim->isPlaying("Sitidle"));
}

// These are plain pointers into engine objects and own nothing. Destroying the body also takes
// life and follower with it, so they must not be used after that.
struct Spider {
    PavoukLife* life;
    animationON_Off* trigger;
    SplineFollower* follower;
    GameObject* path;
    GameObject* bar;
    Slider* slider;
};

class SpiderTest : public NpcTest {
  protected:
    Spider spider() {
        Spider s{};
        s.path = e().createObject("path");
        s.path->addComponent<SplinePath>();
        // Steps of 1.57 radians are close to quarter turns, which puts the four points near (1,
        // 0), (0, 1), (-1, 0) and (0, -1) in x and z.
        for (int i = 0; i < 4; ++i)
            e().createObject("p", s.path)->setPosition({std::cos(i * 1.57f), 0, std::sin(i * 1.57f)});
        GameObject* body = e().createObject("araneae_tenebrae");
        auto* anim = body->addComponent<Animation>();
        anim->clips = {"MOVE", "deathNormal"};
        anim->defaultClip = "MOVE";
        anim->playAutomatically = true;
        body->addComponent<AudioSource>()->clip = "spider_squish";
        s.follower = body->addComponent<SplineFollower>();
        s.follower->path = s.path;
        s.follower->speed = 1.0f;
        // The bite clip has its own Animation on a child, apart from the crawl and death clips on
        // the body.
        GameObject* flinch = e().createObject("flinch", body);
        flinch->addComponent<Animation>()->clips = {"bite"};
        s.bar = e().createObject("bar");
        s.slider = e().createObject("slider", s.bar)->addComponent<Slider>();
        s.slider->maxValue = 100;
        s.slider->value = 100;
        GameObject* volume = e().createObject("volume");
        s.trigger = volume->addComponent<animationON_Off>();
        s.trigger->anim = anim;
        s.trigger->Spline = s.follower;
        s.trigger->HealthBar = s.bar;
        s.life = body->addComponent<PavoukLife>();
        // The life component holds the trigger so that a death can set its stop flag, which is
        // what keeps the spider from waking again.
        s.life->trigger = s.trigger;
        s.life->slider = s.slider;
        return s;
    }
};

TEST_F(SpiderTest, TheProximityTriggerSleepsForASecondThenWakesWhileTheCatStays) {
    Spider s = spider();
    frames(1);
    // Enter begins as true although no cat has come in. While it is true onTriggerStay does
    // nothing, so it doubles as the lock for the first second.
    EXPECT_TRUE(s.trigger->Enter);
    // The cat starts inside: nothing reacts during the first second.
    for (int i = 0; i < 45; ++i) {
        // The handler is called by hand once per frame, as the engine would for a cat standing
        // inside.
        s.trigger->onTriggerStay(catCollider());
        frames(1);
    }
    EXPECT_TRUE(s.trigger->Enter);
    EXPECT_FALSE(loggedContaining("ddd"));
    seconds(0.2f);
    // The start-up halt: frozen crawl at triple speed, path and bar hidden, follower off.
    Animation::State* move = s.trigger->anim->state("MOVE");
    EXPECT_FALSE(s.trigger->Enter);
    EXPECT_FALSE(move->enabled);
    // The speed is set while the clip is still disabled, so the crawl has it as soon as it is
    // switched on.
    EXPECT_EQ(move->speed, animationON_Off::kCrawlSpeed);
    EXPECT_FALSE(s.follower->enabled());
    EXPECT_FALSE(s.path->activeSelf());
    EXPECT_FALSE(s.bar->activeSelf());
    const Vec3 frozenAt = s.life->gameObject()->position();

    // Enter is now false, so the first stay call wakes everything in one go, with no new entry
    // needed from a cat that was inside all along.
    s.trigger->onTriggerStay(catCollider());
    EXPECT_TRUE(loggedContaining("ddd"));
    EXPECT_TRUE(move->enabled);
    EXPECT_TRUE(s.follower->enabled() && s.path->activeSelf() && s.bar->activeSelf());
    seconds(0.5f);
    // At speed 1 half a second covers about 0.5 along the path. The straight distance across the
    // bend is a little shorter, so 0.3 leaves room.
    EXPECT_GT(glm::length(s.life->gameObject()->position() - frozenAt), 0.3f);  // crawling along

    // Leaving clears Enter as well as halting the spider, so a returning cat can wake it again.
    s.trigger->onTriggerExit(catCollider());
    EXPECT_FALSE(s.trigger->Enter);
    EXPECT_FALSE(move->enabled);
    EXPECT_FALSE(s.follower->enabled() || s.path->activeSelf() || s.bar->activeSelf());
}

TEST_F(SpiderTest, BitesEmptyTheBarAndTheThirdToFifthKillsTheSpiderForGood) {
    // The size of a bite is random, so several seeds check the limits over different runs, each
    // with a fresh spider.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        Random::seed(seed);
        Spider s = spider();
        frames(1);
        int bites = 0;
        // The cap of 10 ends the loop even if death does not come, and the limit of 5 below then
        // reports it.
        while (!s.life->deadBool && bites < 10) {
            const int before = s.life->LifeEnergy;
            s.life->Damage();
            ++bites;
            EXPECT_GE(before - s.life->LifeEnergy, PavoukLife::kBiteMin);
            EXPECT_LE(before - s.life->LifeEnergy, PavoukLife::kBiteMax);
            // LifeEnergy may drop below zero on the last bite, but the bar is held at zero: an
            // energy of -8 shows as 0.
            EXPECT_EQ(s.slider->value, std::max(0, s.life->LifeEnergy));
        }
        EXPECT_GE(bites, 3);
        EXPECT_LE(bites, 5);
        EXPECT_LE(s.life->LifeEnergy, 0);
        // The body is fetched while the life component can still be reached, because it is needed
        // for the clean-up at the end.
        GameObject* body = s.life->gameObject();
        EXPECT_EQ(body->name(), "deadSpider");
        EXPECT_FALSE(s.bar->activeSelf());
        EXPECT_FALSE(s.follower->enabled());
        EXPECT_FALSE(s.path->activeSelf());
        EXPECT_TRUE(s.trigger->stop);
        EXPECT_TRUE(s.life->anim->isPlaying("deathNormal"));
        // A dead spider no longer wakes, and the cat leaving stops its animation.
        s.trigger->Enter = false;
        s.trigger->onTriggerStay(catCollider());
        EXPECT_FALSE(s.trigger->Enter);
        s.trigger->onTriggerExit(catCollider());
        EXPECT_FALSE(s.life->anim->isPlaying());
        e().destroy(body);
        // The path is an object of its own and does not go with the body, so it is destroyed
        // separately before the next seed builds another.
        e().destroy(s.path);
        frames(1);
    }
}

TEST_F(NpcTest, AWalkerSeekingPastFifteenSecondsSnapsBackEveryTick) {
    GameObject* anchor = e().createObject("anchor");
    anchor->setPosition({2, 0, 2});
    NpcStateMachine* m = person("walker", "Idle");
    // Passing false keeps the local position, so the walker stands on the anchor and its local
    // position measures how far it has strayed.
    m->gameObject()->setParent(anchor, false);
    m->findTag = "Player";
    m->gameObject()->addComponent<NavAgent>()->speed = 1.0f;
    auto* cp = m->gameObject()->addComponent<CurrentPosition>();
    frames(1);
    // The agent is off while the person is idle, so it cannot pull them from the anchor; entering
    // Seek turns it on.
    EXPECT_FALSE(cp->pohyb->enabled());  // idle: anchored, agent off
    m->changeState("Seek");
    seconds(0.3f);
    EXPECT_TRUE(cp->pohyb->enabled());
    seconds(5.0f);
    EXPECT_GT(glm::length(m->gameObject()->localPosition()), 2.0f);  // walking after the cat
    // Together with the 5.3 s before it this makes 15.3 s of seeking, just over the limit.
    seconds(10.0f);                                                  // past 15 s of seeking
    int anchoredTicks = 0;
    for (int i = 0; i < 10; ++i) {
        seconds(0.2f);
        // The agent still walks between ticks, so a sample may catch it slightly off the anchor.
        // At speed 1 the 0.05 allowed is a twentieth of a second of walking, and two misses in ten
        // are accepted.
        if (glm::length(m->gameObject()->localPosition()) < 0.05f) ++anchoredTicks;
    }
    EXPECT_GE(anchoredTicks, 8);
    // The trigger's message resets it at once too.
    auto* reset = e().createObject("reset")->addComponent<CurrentPTrigger>();
    reset->Currpos = m->gameObject();
    GameObject* male = e().createObject("male");
    male->setTag("male");
    // The walker is moved a full unit away first, so the exact zero below must come from the
    // trigger, with no frame run in between.
    m->gameObject()->setLocalPosition({1, 0, 0});
    reset->onTriggerEnter(*male->addComponent<SphereCollider>());
    EXPECT_EQ(m->gameObject()->localPosition(), Vec3(0.0f));
}

}  // namespace
}  // namespace hc::game::test
