/*
 * Checks what decides whether ads may be shown: a built-in calendar, the hour and weekday on a
 * shifted clock, a release moment, and a city looked up over HTTP. Calendar and time tests need
 * gate() first, which loads the calendar without asking for an address, and then a fixed clock.
 * Request tests point the address setting at a local server, start the request and run frames
 * until it ends. Clock, address and timeout are shared by the process, so they are put back after
 * each test.
 */
#include "game/publisher/area_ad_mgr.hpp"

#include <chrono>
#include <string>
#include <thread>

#include "game/publisher/host_event.hpp"
#include "tests/engine/services/loopback_server.hpp"
#include "tests/game/publisher/publisher_test_util.hpp"

namespace hc::game::test {
namespace {

using namespace std::chrono_literals;
using hc::test::httpReply;
using hc::test::LoopbackServer;

// The offset in the text becomes the device zone, which the gate's clock uses, so the same hour
// can give different answers. A failed ASSERT leaves this helper, not the calling test.
void fixClock(const char* iso) {
    clock::WallTime w;
    std::string error;
    ASSERT_TRUE(clock::parseIso8601(iso, w, error)) << iso << ": " << error;
    clock::setFixed(w);
}

class Gate : public PublisherTest {
  protected:
    void TearDown() override {
        clock::setFixed(std::nullopt);
        AreaAdMgr::setGeolocationHost("");
        AreaAdMgr::setRequestTimeout(10s);
        PublisherTest::TearDown();
    }
    AreaAdMgr* gate() {
        AreaAdMgr* g = AreaAdMgr::Ins();
        g->RequestSpecialDay();
        return g;
    }
    // Frames until the gate's request has ended (the web request runs on its own thread).
    void finishRequest(AreaAdMgr* g) {
        // The sleep gives the request thread real time, which frames alone would not. 2000 rounds
        // of 5 ms bound the wait at roughly ten seconds plus the frames, after which the check
        // below fails.
        for (int i = 0; i < 2000 && g->requestPending(); ++i) {
            e.frame(0.02f);
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_FALSE(g->requestPending());
    }
};

TEST_F(Gate, TheCalendarTextParsesIntoEveryEntry) {
    AreaAdMgr* g = gate();
    EXPECT_TRUE(g->gotSpecialDayInfo);
    const auto& days = AreaAdMgr::specialDayList.specialDays;
    ASSERT_EQ(days.size(), 38u);
    int holidays = 0;
    // A bool adds 0 or 1, so the sum counts the holidays: 30 of 38, which leaves 8 make-up working
    // days.
    for (const SpecialDay& d : days) holidays += d.holiday;
    EXPECT_EQ(holidays, 30);
    EXPECT_EQ(days[0].name, "元旦");
    EXPECT_EQ(days[0].wage, 3);
    EXPECT_EQ(days[1].date, "2024-02-04");
    EXPECT_EQ(days[1].rest, 29);
    EXPECT_FALSE(days[1].after);
    EXPECT_TRUE(days.back().after);
    EXPECT_EQ(days.back().rest, 0) << "an entry without rest keeps 0";
    EXPECT_EQ(days.back().date, "2024-10-12");

    // The last value is the weekday, 2 for a Tuesday. The lookup goes by the full date, so the
    // same day in 2025 finds nothing.
    const clock::CivilTime oct1{2024, 10, 1, 10, 0, 0, 0, 2};
    ASSERT_NE(AreaAdMgr::specialDayList.FindInfo(oct1), nullptr);
    EXPECT_EQ(AreaAdMgr::specialDayList.FindInfo(oct1)->name, "国庆节");
    EXPECT_EQ(AreaAdMgr::specialDayList.FindInfo(clock::CivilTime{2025, 10, 1, 10, 0, 0, 0, 3}), nullptr);
}

TEST_F(Gate, RestrictedCitiesMatchExactly) {
    struct Case {
        const char* city;
        bool restricted;
    };
    // A missing suffix, a space on either side or a doubled suffix is enough to miss; the text is
    // neither trimmed nor searched for a part.
    const Case cases[] = {
        {"深圳市", true},   {"成都市", true},  {"南京市", true}, {"深圳", false},     {"深圳市 ", false},
        {" 南京市", false}, {"北京市", false}, {"", false},      {"成都市市", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AreaAdMgr::isRestrictedCity(c.city), c.restricted) << c.city;
}

TEST_F(Gate, WorkingTimeByHourWeekdayAndCalendar) {
    struct Case {
        const char* now;
        bool workDay;
        bool freeTime;
    };
    // The two answers are not opposites. IsWorkDay needs an hour from 7 up to but not including 20
    // and lets the calendar overrule the weekday; InFreeTime looks at hour and weekday alone. So
    // both are true on the make-up Sunday at 10:00, and both are false on the Tuesday holiday at
    // 10:00.
    const Case cases[] = {
        // A Sunday that is a make-up working day.
        {"2024-02-04T10:00:00+08:00", true, true},
        {"2024-02-04T06:59:59+08:00", false, true},
        {"2024-02-04T07:00:00+08:00", true, true},
        {"2024-02-04T19:59:59+08:00", true, true},
        {"2024-02-04T20:00:00+08:00", false, true},
        {"2024-02-04T21:00:00+08:00", false, true},
        // A Tuesday holiday, and a Saturday holiday.
        {"2024-10-01T10:00:00+08:00", false, false},
        {"2024-02-10T10:00:00+08:00", false, true},
        // A Saturday make-up working day.
        {"2024-10-12T12:00:00+08:00", true, true},
        // An ordinary Monday the calendar does not list, at its hour boundaries.
        {"2025-01-06T06:59:00+08:00", false, true},
        {"2025-01-06T07:00:00+08:00", true, false},
        {"2025-01-06T19:59:59+08:00", true, false},
        {"2025-01-06T20:00:00+08:00", false, true},
        // An ordinary Saturday.
        {"2025-01-11T10:00:00+08:00", false, true},
    };
    // The calendar has to be loaded first, or the make-up days and holidays in the table would
    // count as ordinary days.
    AreaAdMgr* g = gate();
    for (const Case& c : cases) {
        fixClock(c.now);
        EXPECT_EQ(g->IsWorkDay(), c.workDay) << c.now;
        EXPECT_EQ(AreaAdMgr::InFreeTime(), c.freeTime) << c.now;
    }
}

TEST_F(Gate, TheDeviceZoneOfNineteenSeventyShiftsTheGatesClock) {
    // Monday 10:00 on a UTC device reads as 10:00 - 8 h + 0 = 02:00: free time.
    AreaAdMgr* g = gate();
    fixClock("2025-01-06T10:00:00+00:00");
    EXPECT_FALSE(g->IsWorkDay());
    // The outer parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(AreaAdMgr::bjNow(), (clock::CivilTime{2025, 1, 6, 2, 0, 0}.plainSeconds()));
    // 16:00 on the UTC device becomes 08:00, inside the working hours of a Monday.
    fixClock("2025-01-06T16:00:00+00:00");
    EXPECT_TRUE(g->IsWorkDay());
    // On a UTC+8 device the reading is the local time itself.
    fixClock("2025-01-06T10:00:00+08:00");
    EXPECT_EQ(AreaAdMgr::GetDateTime(AreaAdMgr::bjNow()), (clock::CivilTime{2025, 1, 6, 10, 0, 0, 0, 1}));
}

TEST_F(Gate, CanShowAdOnlyAfterTheReleaseMoment) {
    // The moment itself still counts as too early; one second later is enough. The row with -05:00
    // is already the next morning in UTC+8, yet it stays false because the local reading of
    // 19:00:00 is what gets compared.
    const std::pair<const char*, bool> cases[] = {
        {"2024-08-10T18:59:59+08:00", false},
        {"2024-08-10T19:00:00+08:00", false},
        {"2024-08-10T19:00:01+08:00", true},
        {"2024-08-10T19:00:00-05:00", false},  // the device's own clock, whatever its zone
        {"2025-01-01T00:00:00+08:00", true},
    };
    for (auto [now, can] : cases) {
        fixClock(now);
        EXPECT_EQ(HostEventByAnd::canShowAd(), can) << now;
    }
}

// ---- the address request against a server of our own ----

std::string reply(const std::string& data) {
    // Expects data to be JSON text already, since it is pasted into the envelope without quoting.
    return R"({"code":0,"data":)" + data + "}";
}

TEST_F(Gate, TheAddressReplyDecidesTheRestrictedArea) {
    struct Case {
        const char* name;
        std::string reply;  // raw HTTP
        bool restricted;
        // A part of the expected log text: the city for a usable reply, the reason for one that is
        // refused.
        const char* logLine;
    };
    // Valid JSON of a little over 5 MiB that names a restricted city, so the false expected for it
    // can come only from the size limit.
    const std::string manyMegabytes =
        reply(R"({"city":"深圳市","pad":")" + std::string(5 << 20, 'x') + "\"}");
    // Most of the bad replies name a restricted city on purpose: if such a reply were used in
    // spite of its fault, restrictedArea would turn true and the case would fail.
    const Case cases[] = {
        {"good reply",
         httpReply(200, "OK", reply(R"({"country":"中国","city":"北京市","ip":"203.0.113.9"})")), false,
         "北京市"},
        {"restricted city", httpReply(200, "OK", reply(R"({"city":"深圳市","server_time":1700000000})")),
         true, "深圳市"},
        {"code not 0 is used alike", httpReply(200, "OK", R"({"code":5,"data":{"city":"成都市"}})"), true,
         "成都市"},
        {"near miss", httpReply(200, "OK", reply(R"({"city":"深圳"})")), false, "深圳"},
        {"malformed JSON", httpReply(200, "OK", R"({"code":0,"data":{"city":"深圳市")"), false,
         "unusable: not JSON"},
        {"not an object", httpReply(200, "OK", R"(["深圳市"])"), false, "expected an object"},
        {"no data", httpReply(200, "OK", R"({"code":0})"), false, "no data"},
        {"data of the wrong type", httpReply(200, "OK", R"({"code":0,"data":"深圳市"})"), false,
         "data is not an object"},
        {"every field of the wrong type",
         httpReply(
             200, "OK",
             R"({"code":"0","data":{"country":1,"province":[],"city":{"n":"深圳市"},"ip":false,"server_time":"1"}})"),
         false, "data.city has the wrong type"},
        {"too deep", httpReply(200, "OK", reply(std::string(5000, '[') + std::string(5000, ']'))), false,
         "nested deeper"},
        {"server error", httpReply(500, "Internal Server Error", reply(R"({"city":"深圳市"})")), false,
         "Failed to get city address: HTTP status 500"},
        {"several megabytes", httpReply(200, "OK", manyMegabytes), false,
         "Failed to get city address: reply is larger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Log lines of the case before must go, or they could satisfy this case's check.
        log::clearRecent();
        LoopbackServer server([&](const std::string&) { return c.reply; });
        std::string why;
        ASSERT_TRUE(AreaAdMgr::setGeolocationBase(server.url(""), &why)) << why;
        // A new object for each case, because a component that has made its request refuses to
        // make another.
        e.createObject("Gate " + std::string(c.name))->addComponent<AreaAdMgr>()->RequestAdress();
        AreaAdMgr* g = e.find("Gate " + std::string(c.name))->getComponent<AreaAdMgr>();
        EXPECT_TRUE(g->requestStarted);
        finishRequest(g);
        EXPECT_EQ(g->restrictedArea, c.restricted);
        EXPECT_TRUE(logged(c.logLine)) << fmt::format("{}", fmt::join(log::recent(), "\n"));
        ASSERT_EQ(server.requests().size(), 1u);
        // rfind with position 0 looks at the start of the text only, so a result of 0 means the
        // request begins with this line.
        EXPECT_EQ(server.requests()[0].rfind("GET /getIp HTTP/1.1\r\n", 0), 0u) << server.requests()[0];
        // A second request is refused.
        g->RequestAdress();
        // Gives a wrongly started second request the chance to reach the server before the
        // requests are counted again.
        frames(2);
        EXPECT_EQ(server.requests().size(), 1u);
        e.destroy(g->gameObject());
        frames(1);
    }
}

TEST_F(Gate, AServerThatNeverAnswersTimesOutWithoutHoldingUpTheFrames) {
    // The empty reply stands for a server that accepts the request and stays silent.
    LoopbackServer silent([](const std::string&) { return std::string(); });
    ASSERT_TRUE(AreaAdMgr::setGeolocationBase(silent.url("")));
    // Set before CreateInstance, which starts the request. 400 ms is short enough for a test and
    // far longer than the five frames below take without a sleep.
    AreaAdMgr::setRequestTimeout(400ms);
    AreaAdMgr* g = AreaAdMgr::Ins();
    g->CreateInstance();
    // The frames go on while the server sits on the request.
    for (int i = 0; i < 5; ++i) e.frame(0.02f);
    // Still pending and nothing logged: the frames came back while the request was waiting on its
    // own thread.
    EXPECT_TRUE(g->requestPending());
    EXPECT_FALSE(logged("Failed to get city address"));
    EXPECT_TRUE(g->gotSpecialDayInfo) << "the calendar does not wait for the reply";
    finishRequest(g);
    EXPECT_TRUE(logged("Failed to get city address: Timeout"))
        << fmt::format("{}", fmt::join(log::recent(), "\n"));
    EXPECT_FALSE(g->restrictedArea);
}

TEST_F(Gate, NoHostNoRequestAndNoStrangeAddresses) {
    LoopbackServer server(
        [](const std::string&) { return httpReply(200, "OK", reply(R"({"city":"深圳市"})")); });
    AreaAdMgr::setGeolocationHost("");
    AreaAdMgr* g = AreaAdMgr::Ins();
    // With an empty host, CreateInstance skips the address request but still loads the calendar,
    // and the area counts as unrestricted.
    g->CreateInstance();
    frames(10);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(g->requestStarted);
    EXPECT_FALSE(g->restrictedArea);
    EXPECT_TRUE(g->gotSpecialDayInfo);

    // The setting is a host name only; anything that could carry a path, a user or another
    // scheme is refused and asks nothing.
    for (const char* host : {"geo.example.com/evil", "user@geo.example.com", "geo.example.com?x=1",
                             "-bad.com", "geo example.com", "file:///etc/passwd", "geo.example.com:123456"}) {
        AreaAdMgr::setGeolocationHost(host);
        // An empty address is how a refused setting shows itself; no error is thrown.
        EXPECT_EQ(AreaAdMgr::geolocationUrl(), "") << host;
    }
    // A port is allowed after the name. The scheme and the path /getIp are added by the gate, not
    // taken from the setting.
    AreaAdMgr::setGeolocationHost("geo.example.com:8443");
    EXPECT_EQ(AreaAdMgr::geolocationUrl(), "https://geo.example.com:8443/getIp");
    EXPECT_FALSE(AreaAdMgr::setGeolocationBase("http://geo.example.com"))
        << "plain http only to this machine";
}

}  // namespace
}  // namespace hc::game::test
