/*
 * Answers whether the player is in a listed city and whether the present moment is working time.
 * CreateInstance starts both sources: a coroutine that asks a geolocation endpoint for the city
 * and sets restrictedArea, and a parse of the built-in calendar into the shared specialDayList.
 * IsWorkDay looks in that list first and falls back on weekday and hour. The endpoint and the
 * timeout are shared by the whole file and are read when the request starts, so they must be set
 * before it.
 */
#include "game/publisher/area_ad_mgr.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/core/log.hpp"
#include "engine/services/web_request.hpp"
#include "game/publisher/my_helper.hpp"

namespace hc::game {

namespace {

// The address reply is a few hundred bytes; anything far larger is not the endpoint's answer.
constexpr std::size_t kMaxReplyBytes = 64 * 1024;
// parseAddress checks this before the JSON parser sees the text, so a deeply nested reply is
// turned away early.
constexpr int kMaxReplyDepth = 16;
// In seconds. GetTimeStamp subtracts it to turn the reading of a UTC+8 clock into seconds since
// the epoch.
constexpr int64_t kEightHours = 8 * 3600;

// An empty address means that no lookup is made.
std::string g_geolocationUrl;
std::chrono::milliseconds g_requestTimeout{10000};

// Deepest nesting of arrays and objects, strings skipped; stops counting past `limit`.
int nestingDepth(const std::string& text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        // Brackets inside a string are text, not nesting. The character after a backslash is
        // skipped, so an escaped quote does not end the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            // One level past the limit is enough for the caller's test, so the rest of the text is
            // not read.
            if (deepest > limit) return deepest;
        } else if (c == '}' || c == ']') {
            // A closing bracket without an opening one takes the depth below zero; the JSON parser
            // then rejects such text.
            --depth;
        }
    }
    return deepest;
}

// Accepts letters, digits, dots and hyphens, with a letter or digit at both ends, and an optional
// port of one to five digits. "host:8080" passes; "host/x" and "-host" do not, so no path can slip
// in. The length, port included, is tested before the pattern runs.
bool validHost(const std::string& host) {
    static const std::regex pattern(R"(^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$)");
    return host.size() <= 253 && std::regex_match(host, pattern);
}

}  // namespace

// The 2024 calendar of public holidays and make-up working days, as the endpoint's source
// publishes it (some entries carry a `target` the parse does not read).
const std::string AreaAdMgr::holidayMsg =
    R"({"code":0,"holiday":{)"
    R"("01-01":{"holiday":true,"name":"元旦","wage":3,"date":"2024-01-01","rest":1},)"
    R"("02-04":{"holiday":false,"name":"春节前补班","wage":1,"after":false,"target":"春节","date":"2024-02-04","rest":29},)"
    R"("02-10":{"holiday":true,"name":"初一","wage":3,"date":"2024-02-10","rest":35},)"
    R"("02-11":{"holiday":true,"name":"初二","wage":3,"date":"2024-02-11","rest":1},)"
    R"("02-12":{"holiday":true,"name":"初三","wage":3,"date":"2024-02-12","rest":1},)"
    R"("02-13":{"holiday":true,"name":"初四","wage":2,"date":"2024-02-13","rest":1},)"
    R"("02-14":{"holiday":true,"name":"初五","wage":2,"date":"2024-02-14","rest":1},)"
    R"("02-15":{"holiday":true,"name":"初六","wage":2,"date":"2024-02-15","rest":1},)"
    R"("02-16":{"holiday":true,"name":"初七","wage":2,"date":"2024-02-16","rest":1},)"
    R"("02-17":{"holiday":true,"name":"初八","wage":2,"date":"2024-02-17","rest":1},)"
    R"("02-18":{"holiday":false,"name":"春节后补班","wage":1,"after":true,"target":"春节","date":"2024-02-18","rest":1},)"
    R"("04-04":{"holiday":true,"name":"清明节","wage":3,"date":"2024-04-04","rest":9},)"
    R"("04-05":{"holiday":true,"name":"清明节","wage":2,"date":"2024-04-05","rest":1},)"
    R"("04-06":{"holiday":true,"name":"清明节","wage":2,"date":"2024-04-06","rest":1},)"
    R"("04-07":{"holiday":false,"name":"清明节后补班","wage":1,"after":true,"target":"清明节","date":"2024-04-07","rest":1},)"
    R"("04-28":{"holiday":false,"name":"劳动节前补班","wage":1,"after":false,"target":"劳动节","date":"2024-04-28","rest":21},)"
    R"("05-01":{"holiday":true,"name":"劳动节","wage":3,"date":"2024-05-01","rest":24},)"
    R"("05-02":{"holiday":true,"name":"劳动节","wage":2,"date":"2024-05-02","rest":1},)"
    R"("05-03":{"holiday":true,"name":"劳动节","wage":3,"date":"2024-05-03","rest":1},)"
    R"("05-04":{"holiday":true,"name":"劳动节","wage":3,"date":"2024-05-04","rest":1},)"
    R"("05-05":{"holiday":true,"name":"劳动节","wage":3,"date":"2024-05-05","rest":1},)"
    R"("05-11":{"holiday":false,"name":"劳动节后补班","wage":1,"after":true,"target":"劳动节","date":"2024-05-11","rest":5},)"
    R"("06-08":{"holiday":true,"name":"端午节","wage":2,"date":"2024-06-08","rest":1},)"
    R"("06-09":{"holiday":true,"name":"端午节","wage":2,"date":"2024-06-09","rest":1},)"
    R"("06-10":{"holiday":true,"name":"端午节","wage":3,"date":"2024-06-10","rest":1},)"
    R"("09-14":{"holiday":false,"name":"中秋节前补班","wage":1,"after":false,"target":"中秋节","date":"2024-09-14","rest":90},)"
    R"("09-15":{"holiday":true,"name":"中秋节","wage":2,"date":"2024-09-15","rest":91},)"
    R"("09-16":{"holiday":true,"name":"中秋节","wage":2,"date":"2024-09-16"},)"
    R"("09-17":{"holiday":true,"name":"中秋节","wage":3,"date":"2024-09-17"},)"
    R"("09-29":{"holiday":false,"name":"国庆节前补班","wage":1,"after":false,"target":"国庆节","date":"2024-09-29","rest":11},)"
    R"("10-01":{"holiday":true,"name":"国庆节","wage":3,"date":"2024-10-01","rest":13},)"
    R"("10-02":{"holiday":true,"name":"国庆节","wage":3,"date":"2024-10-02","rest":1},)"
    R"("10-03":{"holiday":true,"name":"国庆节","wage":3,"date":"2024-10-03","rest":1},)"
    R"("10-04":{"holiday":true,"name":"国庆节","wage":2,"date":"2024-10-04"},)"
    R"("10-05":{"holiday":true,"name":"国庆节","wage":2,"date":"2024-10-05","rest":1},)"
    R"("10-06":{"holiday":true,"name":"国庆节","wage":2,"date":"2024-10-06","rest":1},)"
    R"("10-07":{"holiday":true,"name":"国庆节","wage":2,"date":"2024-10-07","rest":1},)"
    R"("10-12":{"holiday":false,"after":true,"wage":1,"name":"国庆节后补班","target":"国庆节","date":"2024-10-12"})"
    R"(}})";

// Compared as whole strings, so an entry needs the same "市" ending that the endpoint sends.
const std::vector<std::string> AreaAdMgr::restrictedCities = {"深圳市", "成都市", "南京市"};

// One list for the process, empty until RequestSpecialDay has run.
SpecialDayList AreaAdMgr::specialDayList;

// ---- the calendar ----

const SpecialDay* SpecialDayList::FindInfo(const clock::CivilTime& t) const {
    // Zero-padded to match the calendar's own dates: 1 May 2024 becomes "2024-05-01". The year is
    // part of the key, so dates of other years find nothing.
    const std::string key = fmt::format("{}-{:02}-{:02}", t.year, t.month, t.day);
    // The result points into the list and must not be kept across a RequestSpecialDay that fills
    // it.
    for (const SpecialDay& d : specialDays)
        if (d.date == key) return &d;
    return nullptr;
}

const SpecialDay* SpecialDayList::FindInfo(int64_t seconds) const {
    return FindInfo(AreaAdMgr::GetDateTime(seconds));
}

// ---- the gate ----

AreaAdMgr::AreaAdMgr() = default;
// Defined here because destroying request_ needs the full WebRequest type, which this file
// includes.
AreaAdMgr::~AreaAdMgr() = default;

AreaAdMgr* AreaAdMgr::Ins() {
    return MyHelper::Create<AreaAdMgr>();
}

void AreaAdMgr::CreateInstance() {
    RequestAdress();
    RequestSpecialDay();
}

void AreaAdMgr::RequestAdress() {
    // One lookup per object. The flag is set only once a host is known, so a call made too early
    // can be repeated; it is not cleared after a failure, so a failed lookup is not tried again.
    if (requestStarted) return;
    if (g_geolocationUrl.empty()) {
        log::info(
            "AreaAdMgr: no geolocation host is set; the player counts as outside the restricted cities");
        return;
    }
    requestStarted = true;
    startCoroutine(requestAddress());
}

Task AreaAdMgr::requestAddress() {
    WebRequestOptions options;
    // Connecting may take at most 5 seconds, and never longer than the whole request: a total of
    // 10000 ms gives 5000, a total of 3000 gives 3000.
    options.connectTimeout = std::min(g_requestTimeout, std::chrono::milliseconds(5000));
    options.totalTimeout = g_requestTimeout;
    options.maxReplyBytes = kMaxReplyBytes;
    // Held in a member because the request must live across the frames this coroutine waits
    // through.
    request_ = std::make_unique<WebRequest>(g_geolocationUrl, options);
    while (!request_->isDone()) co_await NextFrame{};
    if (!request_->error().empty()) {
        log::error("Failed to get city address: {}", request_->error());
    } else {
        AddressResponseBody reply;
        std::string error;
        if (parseAddress(request_->text(), reply, error)) {
            log::info("{}", reply.data->city);
            // Written only after a usable reply. On an error restrictedArea keeps the value it
            // had.
            restrictedArea = isRestrictedCity(reply.data->city);
        } else {
            log::error("AreaAdMgr: the address reply is unusable: {}", error);
        }
    }
    request_.reset();
}

// Checks depth, syntax and shape in that order, and fills `error` when it returns false.
// `out.data` is set only on success, which is what lets the caller use it without a test.
bool AreaAdMgr::parseAddress(const std::string& body, AddressResponseBody& out, std::string& error) {
    if (nestingDepth(body, kMaxReplyDepth) > kMaxReplyDepth) {
        error = "nested deeper than " + std::to_string(kMaxReplyDepth) + " levels";
        return false;
    }
    // The last argument turns exceptions off; bad text comes back as a discarded value instead.
    const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded()) {
        error = "not JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = std::string("expected an object, found ") + doc.type_name();
        return false;
    }
    // The code is optional: a reply without one, or with one of the wrong type, is still accepted
    // if its data is an object.
    if (auto code = doc.find("code"); code != doc.end()) {
        if (code->is_number_integer() && std::in_range<int>(code->get<int64_t>()))
            out.code = static_cast<int>(code->get<int64_t>());
        else
            log::warn("AreaAdMgr: the address reply's code is not a whole number; ignored");
    }
    auto data = doc.find("data");
    if (data == doc.end() || !data->is_object()) {
        error = data == doc.end() ? "no data" : "data is not an object";
        return false;
    }
    AddressData d;
    // A field of the wrong type does not fail the reply. If it is the city, the name stays empty
    // and matches no listed city.
    const json::ReadResult r = json::readRecord(data->dump(), d);
    for (const std::string& f : r.mismatched)
        log::warn("AreaAdMgr: the address reply's data.{} has the wrong type; left empty", f);
    out.data = std::move(d);
    return true;
}

bool AreaAdMgr::isRestrictedCity(const std::string& city) {
    return std::find(restrictedCities.begin(), restrictedCities.end(), city) != restrictedCities.end();
}

void AreaAdMgr::RequestSpecialDay() {
    if (gotSpecialDayInfo) return;
    // Every entry of the calendar, each with its trailing comma, rewrapped as a list.
    static const std::regex entry(R"(\{"holiday"[^}]*\},?)");
    // The pattern needs "holiday" right after the brace, so it skips the outer object, and it ends
    // at the first closing brace, which works because the entries hold no nested objects. The last
    // entry has no comma after it, so the joined text is a valid list.
    std::string joined;
    for (auto it = std::sregex_iterator(holidayMsg.begin(), holidayMsg.end(), entry);
         it != std::sregex_iterator(); ++it)
        joined += it->str();
    SpecialDayList list;
    const json::ReadResult r = json::readRecord("{\"specialDays\":[" + joined + "]}", list);
    // After a parse error the list is still stored and the flag still set: the text is a constant,
    // so another try would end the same way.
    if (!r) log::error("AreaAdMgr: the built-in calendar does not parse: {}", r.error);
    specialDayList = std::move(list);
    gotSpecialDayInfo = true;
}

// ---- time ----

int32_t AreaAdMgr::GetTimeStamp(const clock::CivilTime& t) {
    // Milliseconds round to the nearest second: 08:00:00.500 on 1 January 1970 gives 28800 + 1 -
    // 28800 = 1. The clamp makes times beyond the 32-bit range stick at its ends instead of
    // wrapping.
    const int64_t seconds = t.plainSeconds() + (t.millis >= 500 ? 1 : 0) - kEightHours;
    return static_cast<int32_t>(std::clamp<int64_t>(seconds, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

clock::CivilTime AreaAdMgr::GetDateTime(int64_t seconds) {
    // The device's reading of the epoch (its zone offset as it was in 1970), moved on.
    return clock::CivilTime::fromPlainSeconds(clock::offsetAt(0) + seconds);
}

// Takes the device's local reading as if it came from a UTC+8 clock. Where the device's own offset
// in 1970 was also eight hours, GetDateTime adds them back, and 14:00 returns as 14:00.
int32_t AreaAdMgr::bjNow() {
    return GetTimeStamp(clock::localNow());
}

bool AreaAdMgr::IsFreeTime(const clock::CivilTime& t) {
    // Free from 20:00 through 06:59; 07:00 is the first working minute and 19:59 the last.
    return t.hour < 7 || t.hour >= 20;
}

bool AreaAdMgr::IsWeekendIn(const clock::CivilTime& t) {
    return t.weekday == 0 || t.weekday == 6;
}

bool AreaAdMgr::InFreeTime() {
    const int32_t now = bjNow();
    // A stamp of 0 is taken as having no time. This method and IsWeekend then answer false and
    // IsWorkDay true, so all three lean towards working time.
    if (now == 0) return false;
    const clock::CivilTime t = GetDateTime(now);
    return IsFreeTime(t) || IsWeekendIn(t);
}

bool AreaAdMgr::IsWeekend() {
    const int32_t now = bjNow();
    return now != 0 && IsWeekendIn(GetDateTime(now));
}

// A calendar entry overrules the weekday. Sunday 2024-02-04 is a make-up day, so 10:00 counts as
// work; Wednesday 2024-05-01 is a holiday and does not. The hours apply on make-up days too.
bool AreaAdMgr::IsWorkDay() const {
    const int32_t now = bjNow();
    if (now == 0) return true;
    const clock::CivilTime t = GetDateTime(now);
    // Before the calendar is parsed the list is empty and the weekday and hour rules decide.
    if (const SpecialDay* day = specialDayList.FindInfo(t)) return !IsFreeTime(t) && !day->holiday;
    return !InFreeTime();
}

// ---- the endpoint ----

void AreaAdMgr::setGeolocationHost(const std::string& host) {
    // An empty host switches the lookup off. A refused one also clears the address set before,
    // whereas setGeolocationBase alone leaves it in place.
    if (host.empty()) {
        g_geolocationUrl.clear();
        return;
    }
    std::string why;
    if (!setGeolocationBase("https://" + host, &why)) {
        g_geolocationUrl.clear();
        log::warn("AreaAdMgr: geolocation host refused: {}", why);
    }
}

bool AreaAdMgr::setGeolocationBase(const std::string& base, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    std::string host;
    // The prefix is cut off by its length, 8 characters here and 7 for plain http, so that only
    // host and port go to validHost.
    if (base.rfind("https://", 0) == 0) {
        // The loopback test above the next cut includes the colon, or else demands the bare
        // address, so a longer name that merely begins with it is refused.
        host = base.substr(8);
    } else if (base.rfind("http://127.0.0.1:", 0) == 0 || base == "http://127.0.0.1") {
        host = base.substr(7);  // a test server on this machine
    } else {
        return refuse("only https is used (plain http only to 127.0.0.1)");
    }
    if (!validHost(host)) return refuse("not a host name with an optional port");
    // The path is simply appended, which is why the base may not carry a path or a trailing slash
    // of its own; validHost refuses both.
    g_geolocationUrl = base + "/getIp";
    return true;
}

void AreaAdMgr::setRequestTimeout(std::chrono::milliseconds total) {
    g_requestTimeout = total;
}

const std::string& AreaAdMgr::geolocationUrl() {
    return g_geolocationUrl;
}

void AreaAdMgr::reflect(TypeBuilder<AreaAdMgr>& t) {
    t.field("是禁区", &AreaAdMgr::restrictedArea)
        .field("禁区判断", &AreaAdMgr::requestStarted)
        .field("gotSpecialDayInfo", &AreaAdMgr::gotSpecialDayInfo)
        .op("CreateInstance", &AreaAdMgr::CreateInstance)
        .op("RequestAdress", &AreaAdMgr::RequestAdress)
        .op("RequestSpecialDay", &AreaAdMgr::RequestSpecialDay);
}

}  // namespace hc::game
