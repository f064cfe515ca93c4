/*
 * Runs the screens between launch and menu, then the buttons and labels the host can configure, by
 * stepping frames and reading the resulting scene, object and log state. The splash leads to the
 * policy panel, the consent step to the policy page, the menu or quitting, and the numbered start
 * to a level scene. Several results live in statics that outlast an engine, such as the agreed
 * flag and the log level, so the fixture puts them back around each test. The host elements
 * register when enabled, which is why their objects are built inactive and switched on last.
 */
#include "game/publisher/launch_screens.hpp"

#include <string>
#include <vector>

#include "engine/ui/widgets.hpp"
#include "game/publisher/host_elements.hpp"
#include "tests/game/publisher/publisher_test_util.hpp"

namespace hc::game::test {
namespace {

class LaunchScreens : public PublisherTest {
  protected:
    void SetUp() override {
        PublisherTest::SetUp();
        // The builders are empty because the tests look only at which scene became active.
        hc::test::installScenes(e, {{"launch", [](Engine&, Scene&) {}},
                                    {"consent", [](Engine&, Scene&) {}},
                                    {"menu", [](Engine&, Scene&) {}},
                                    {"Policy", [](Engine&, Scene&) {}}});
        // Order matters: Agree() loads by build position, and position 2 has to be "menu".
        e.setBuildList({"launch", "consent", "menu", "Policy"});
        e.setSynchronousLoads(true);
        // Both flags are static and would carry over from an earlier test in the same process.
        Splansh2024::isNoFirst = false;
        ConsentStart::agreed = false;
    }
    void TearDown() override {
        // The splash raises the minimum log level for the whole process. Without this reset, later
        // tests that look for info lines would not find them.
        log::setMinLevel(log::Level::Debug);
        PublisherTest::TearDown();
    }
    void run(float seconds) {
        // The small slack absorbs float error in the running sum, so that no extra frame slips in:
        // run(0.2f) steps at 0, 0.05, 0.1 and 0.15 and stops, which makes four frames.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) e.frame(0.05f);
    }
    GameObject* splash() {
        GameObject* s = e.createObject("Splash");
        // The panel exists, hidden, before the component is added, so it is there when the splash
        // first runs.
        e.createObject("policy", s)->setActive(false);
        s->addComponent<Splansh2024>();
        return s;
    }
};

TEST_F(LaunchScreens, TheSplashShowsThePolicyPanelOncePerProcess) {
    GameObject* s = splash();
    GameObject* panel = s->find("policy");
    // 2.9 seconds and then 0.2 more bracket the panel's appearance at about three seconds.
    run(2.9f);
    EXPECT_FALSE(panel->activeSelf());
    run(0.2f);
    EXPECT_TRUE(panel->activeSelf());
    // The chatter is off from now on; warnings still reach the log.
    log::clearRecent();
    log::info("chatter");
    log::warn("trouble");
    EXPECT_FALSE(logged("chatter"));
    EXPECT_TRUE(logged("trouble"));

    // Back on the launch screen later in the same process: the splash goes at once.
    GameObject* again = splash();
    e.frame(0.05f);
    EXPECT_FALSE(again->activeSelf());
    // Runs well past the three-second mark to show that no delayed step still opens the panel.
    run(4.0f);
    EXPECT_FALSE(again->find("policy")->activeSelf());
}

TEST_F(LaunchScreens, TheConsentStepOpensThePolicyAgreesOrQuits) {
    // m_index 1 waits for the player.
    e.createObject("Card")->addComponent<ConsentStart>()->m_index = 1;
    run(3.0f);
    // The test has loaded no scene yet, so an empty name means that the card moved nowhere.
    EXPECT_EQ(e.activeScene().name, "");
    // m_index 0 opens the policy page by itself two seconds in.
    e.createObject("Auto")->addComponent<ConsentStart>()->m_index = 0;
    run(1.9f);
    EXPECT_NE(e.activeScene().name, "Policy");
    run(0.2f);
    EXPECT_EQ(e.activeScene().name, "Policy");

    ConsentStart* c = e.createObject("Card")->addComponent<ConsentStart>();
    c->m_index = 1;
    e.frame(0.05f);
    c->OpenPolicy();
    e.frame(0.05f);
    EXPECT_EQ(e.activeScene().name, "Policy");
    c = e.createObject("Card")->addComponent<ConsentStart>();
    c->m_index = 1;
    // Called with no frame run since the component was added, so agreeing does not depend on the
    // card having been updated first.
    c->Agree();
    e.frame(0.05f);
    EXPECT_EQ(e.activeScene().name, "menu") << "build position 2";
    EXPECT_TRUE(ConsentStart::agreed);
    EXPECT_FALSE(e.quitRequested());

    c = e.createObject("Card")->addComponent<ConsentStart>();
    c->Refuse();
    EXPECT_TRUE(e.quitRequested());
}

// Display columns of a laid-out line: the CJK block takes two, every other code point one.
int columns(const std::string& line) {
    int n = 0;
    for (size_t i = 0; i < line.size();) {
        const auto b = static_cast<unsigned char>(line[i]);
        // The lead byte gives the UTF-8 length: 110xxxxx is two bytes, 1110xxxx three, and
        // anything else from 0x80 up is taken as four. This relies on valid text, so that each
        // step lands on a lead byte. For "a隐П" the lengths are 1, 3 and 2 and the columns 1 + 2 +
        // 1 = 4, because 隐 starts with 0xE9 and П with 0xD0.
        const size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
        n += (len == 3 && b >= 0xE3) ? 2 : 1;  // U+3000 and up in three bytes: CJK and full-width
        i += len;
    }
    return n;
}

TEST_F(LaunchScreens, ThePolicyIsWrittenInEachMenuLanguageAndFitsThePage) {
    const auto& english = policyText(10);
    EXPECT_EQ(english[0], "HOUSECAT PRIVACY POLICY");
    // Addresses are compared, so the fallback must return the very same English text and not an
    // equal copy.
    EXPECT_EQ(&policyText(-1), &english) << "an unknown language reads English";
    EXPECT_EQ(&policyText(11), &english);
    // Indexed by language number, 0 to 9; English is number 10 and was checked above.
    const char* openings[] = {"HOUSECAT 隐私政策", "ПОЛИТИКА", "POLÍTICA",    "POLÍTICA",
                              "HOUSECAT GİZLİLİK", "POLITYKA", "INFORMATIVA", "DATENSCHUTZ",
                              "KEBIJAKAN",         "POLITIQUE"};
    for (int language = 0; language < 10; ++language) {
        SCOPED_TRACE(language);
        const auto& lines = policyText(language);
        // An assert, because the lines below index the first two entries.
        ASSERT_GT(lines.size(), 20u);
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(lines[0].rfind(openings[language], 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], "") << "a blank line after the title";
        for (const auto& l : lines) {
            EXPECT_LE(columns(l), 66) << l;
            EXPECT_TRUE(l.empty() || (l.front() != ' ' && l.back() != ' ')) << "[" << l << "]";
        }
        // Every section is there: seven numbered headings.
        int headings = 0;
        // Adds 1 for each line that starts with a digit from 1 to 7 and a dot. Exactly seven also
        // means that no wrapped body line happens to begin that way.
        for (const auto& l : lines) headings += l.size() > 2 && l[0] >= '1' && l[0] <= '7' && l[1] == '.';
        EXPECT_EQ(headings, 7);
    }
}

TEST_F(LaunchScreens, ThePolicyPageScrollsWithinItsText) {
    GameObject* page = e.createObject("Page");
    auto* text = e.createObject("Text", page)->addComponent<Label>();
    auto* bar = e.createObject("Bar", page)->addComponent<Slider>();
    bar->direction = 1;
    GameObject* consent = e.createObject("Consent", page);
    GameObject* back = e.createObject("Back", page);
    auto* p = page->addComponent<PolicyPage>();
    // Wired by hand before the first frame, which is when the page fills the text, sets the bar
    // and picks the buttons to show.
    p->text = text;
    p->scrollBar = bar;
    p->consentButtons = consent;
    p->backButton = back;
    // With ten lines visible a page step is nine, so one line of the previous view stays on
    // screen.
    p->visibleLines = 10;
    e.frame(0.05f);

    const auto& lines = policyText(0);
    ASSERT_GT(p->lineCount(), 20);
    EXPECT_EQ(p->maxOffset(), p->lineCount() - 10);
    EXPECT_EQ(text->text.substr(0, lines[0].size()), lines[0]);
    EXPECT_FLOAT_EQ(bar->value, 1.0f) << "a vertical bar shows the top of the text at its top";
    EXPECT_TRUE(consent->activeSelf()) << "consent is still pending";
    EXPECT_FALSE(back->activeSelf());

    // Already at the top, so the offset must stay at 0 and not go negative.
    p->scrollUp();
    EXPECT_EQ(p->offset, 0);
    p->scrollDown();
    EXPECT_EQ(p->offset, 1);
    EXPECT_EQ(text->text.substr(0, lines[1].size()), lines[1]);
    // Far more presses than the text needs, so the offset has to stop at maxOffset().
    for (int i = 0; i < 100; ++i) p->pageDown();
    EXPECT_EQ(p->offset, p->maxOffset());
    EXPECT_NE(text->text.find(lines.back()), std::string::npos) << "the last line is reachable";
    EXPECT_FLOAT_EQ(bar->value, 0.0f);
    p->pageUp();
    EXPECT_EQ(p->offset, p->maxOffset() - 9);

    // Dragging the bar half-way shows the middle.
    bar->setValueWithoutNotify(0.5f);
    e.frame(0.05f);
    // The tolerance of one line allows for rounding when half of the range is not a whole line.
    EXPECT_NEAR(p->offset, p->maxOffset() / 2, 1);

    // Reached from the menu after agreeing: the way back instead of the consent buttons.
    ConsentStart::agreed = true;
    // This page has no text or scroll bar assigned; choosing between the buttons must work without
    // them.
    GameObject* page2 = e.createObject("Page2");
    GameObject* consent2 = e.createObject("Consent", page2);
    GameObject* back2 = e.createObject("Back", page2);
    auto* p2 = page2->addComponent<PolicyPage>();
    p2->consentButtons = consent2;
    p2->backButton = back2;
    e.frame(0.05f);
    EXPECT_FALSE(consent2->activeSelf());
    EXPECT_TRUE(back2->activeSelf());
    p2->back();
    e.frame(0.05f);
    EXPECT_EQ(e.activeScene().name, "menu");
}

TEST_F(LaunchScreens, TheNumberedStartLoadsTheNextLevelByNumber) {
    hc::test::installScenes(e, {{"1", [](Engine&, Scene&) {}}, {"5", [](Engine&, Scene&) {}}});
    e.setSynchronousLoads(true);
    auto* h = e.createObject("Start")->addComponent<homeSrc>();
    EXPECT_TRUE(h->call("开始游戏"));
    e.frame(0.05f);
    // The scene name is the stored level plus one: a missing key counts as 0 and gives "1", and
    // the 4 stored below gives "5".
    EXPECT_EQ(e.activeScene().name, "1") << "no Level key";
    h = e.createObject("Start")->addComponent<homeSrc>();
    Prefs::setInt("Level", 4);
    h->call("开始游戏");
    e.frame(0.05f);
    EXPECT_EQ(e.activeScene().name, "5");
}

// ---- the host-configured elements ----

class HostElements : public PublisherTest {
  protected:
    // Returns the object inactive, so that a test can add and set up components before the enable
    // that registers them.
    GameObject* element(const std::string& name, bool withButton = true) {
        GameObject* g = e.createObject(name);
        g->setActive(false);
        if (withButton) g->addComponent<Button>();
        return g;
    }
};

TEST_F(HostElements, EachRegistersWithItsOwnNamesAndHidesOnMinusOne) {
    struct Case {
        const char* type;
        const char* registration;
        const char* callback;
    };
    const Case cases[] = {
        {"PolicyManager", "SetPolicy", "setPolicy"},   {"MoreGameManager", "SetMoreGame", "setMoreGame"},
        {"ZhuXiaoButton", "SetZhuXiao", "setZhuXiao"}, {"EmailManager", "SetEmail", "setEmail"},
        {"GameName", "SetGameName", "setEmail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        HostBridge::clearCalls();
        log::clearRecent();
        // A separate name for each type, because the answer sent below finds its element by object
        // name.
        const std::string name = std::string(c.type) + " Element";
        GameObject* g = element(name);
        g->addComponent<Label>()->text = "scene text";
        // Added through the registry by type name, so each type must already be registered for the
        // lookup to give something to dereference.
        g->addComponent(*TypeRegistry::instance().find(c.type));
        g->setActive(true);
        auto sent = callsTo(c.registration);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].args, (std::vector<std::string>{name, c.callback, "-1"}));
        // Shown again later: it asks again.
        g->setActive(false);
        g->setActive(true);
        EXPECT_EQ(callsTo(c.registration).size(), 2u);

        host_->sendLater(name, c.callback, "-1");
        frames();
        EXPECT_FALSE(g->activeSelf());
        EXPECT_TRUE(logged("隐藏" + name));
    }
}

TEST_F(HostElements, ButtonsBindTheirClickOnceAndMakeTheirHostCall) {
    struct Case {
        const char* type;
        const char* click;
    };
    for (const Case c : {Case{"PolicyManager", "Policy"}, Case{"MoreGameManager", "MoreGame"},
                         Case{"ZhuXiaoButton", "CleanPackageData"}}) {
        SCOPED_TRACE(c.type);
        GameObject* g = element(std::string(c.type) + " Button");
        g->addComponent(*TypeRegistry::instance().find(c.type));
        g->setActive(true);
        // The second enable would double the binding if the click were bound each time, and the
        // click below would then make two calls.
        g->setActive(false);
        g->setActive(true);
        // Drops the registrations sent by the enables, leaving only the call made by the click.
        HostBridge::clearCalls();
        g->getComponent<Button>()->pointerClick();
        ASSERT_EQ(HostBridge::calls().size(), 1u) << "bound once, however often it was enabled";
        EXPECT_EQ(HostBridge::calls()[0].method, c.click);
        EXPECT_TRUE(HostBridge::calls()[0].args.empty());
    }
}

TEST_F(HostElements, LabelsShowTheHostsText) {
    // The domain is a static setting shared by all mailboxes, so the test empties it again at the
    // end.
    EmailManager::setMailDomain("@housecat.example");
    GameObject* mail = element("Mail");
    // The mailbox writes to a label on a child object, whereas GameName below uses the label on
    // its own object.
    GameObject* text = e.createObject("Text", mail);
    auto* mailLabel = text->addComponent<Label>();
    mail->addComponent<EmailManager>();
    mail->setActive(true);
    EXPECT_FALSE(mail->getComponent<Button>()->enabled()) << "the mailbox is text, not a button";
    host_->sendLater("Mail", "setEmail", "abc");

    GameObject* name = element("Name", false);
    auto* nameLabel = name->addComponent<Label>();
    nameLabel->text = "scene text";
    name->addComponent<GameName>();
    name->setActive(true);
    host_->sendLater("Name", "setEmail", "Housecat");
    frames();
    EXPECT_EQ(mailLabel->text, "客服邮箱：abc@housecat.example");
    EXPECT_EQ(nameLabel->text, "Housecat");
    // An empty answer is still an answer: it blanks the label but does not hide the object, unlike
    // "-1". Getting no answer leaves the text alone, as the last part shows.
    host_->sendLater("Name", "setEmail", "");
    frames();
    EXPECT_EQ(nameLabel->text, "");
    EXPECT_TRUE(name->activeSelf());

    // Without a host answer the scene's text stays.
    GameObject* quiet = element("Quiet", false);
    quiet->addComponent<Label>()->text = "scene text";
    quiet->addComponent<GameName>();
    quiet->setActive(true);
    frames();
    EXPECT_EQ(quiet->getComponent<Label>()->text, "scene text");
    EmailManager::setMailDomain("");
}

}  // namespace
}  // namespace hc::game::test
