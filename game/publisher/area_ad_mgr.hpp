#pragma once
// The advertising gate: is the player in one of the restricted cities (learnt from the
// publisher's geolocation endpoint), and is it working time now (the hour, the weekday and the
// built-in calendar of public holidays and make-up working days)? It only answers; nothing in
// the game suppresses anything on its word.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/json_record.hpp"

namespace hc {
class WebRequest;
}

namespace hc::game {

struct SpecialDay {
    bool holiday = false;  // true: no work; false: a make-up working day
    std::string name;
    int wage = 0;
    bool after = false;
    std::string date;  // "2024-01-01"; the only field the lookup compares
    int rest = 0;
    static constexpr auto jsonFields() {
        return std::make_tuple(
            json::field("holiday", &SpecialDay::holiday), json::field("name", &SpecialDay::name),
            json::field("wage", &SpecialDay::wage), json::field("after", &SpecialDay::after),
            json::field("date", &SpecialDay::date), json::field("rest", &SpecialDay::rest));
    }
};

struct SpecialDayList {
    std::vector<SpecialDay> specialDays;
    static constexpr auto jsonFields() {
        return std::make_tuple(json::field("specialDays", &SpecialDayList::specialDays));
    }
    const SpecialDay* FindInfo(const clock::CivilTime& dateTime) const;
    const SpecialDay* FindInfo(int64_t seconds) const;
};

struct AddressData {
    std::string country, province, city, ip;
    int64_t server_time = 0;
    static constexpr auto jsonFields() {
        return std::make_tuple(json::field("country", &AddressData::country),
                               json::field("province", &AddressData::province),
                               json::field("city", &AddressData::city), json::field("ip", &AddressData::ip),
                               json::field("server_time", &AddressData::server_time));
    }
};

struct AddressResponseBody {
    int code = 0;
    std::optional<AddressData> data;  // absent in the reply: the reply is unusable
};

// Kinds of restriction; nothing takes or returns them.
enum BlackADType { TimeStemp = 1, freeTime = 2, Area = 4, WorkDay = 8 };

class AreaAdMgr : public Component {
  public:
    AreaAdMgr();
    ~AreaAdMgr() override;

    bool restrictedArea = false;     // 是禁区: the reply named a restricted city
    bool requestStarted = false;     // 禁区判断: the address request ran; a second one is refused
    bool gotSpecialDayInfo = false;  // the calendar has been parsed

    static SpecialDayList specialDayList;
    static const std::string holidayMsg;
    static const std::vector<std::string> restrictedCities;

    static AreaAdMgr* Ins();

    void CreateInstance();
    void RequestAdress();
    void RequestSpecialDay();
    bool IsWorkDay() const;
    // The address request is on its way.
    bool requestPending() const { return request_ != nullptr; }

    // Where the address request goes: "https://HOST/getIp" for the configured host. Plain http is
    // taken for the loopback address only (tests). An empty or refused host makes no request.
    static void setGeolocationHost(const std::string& host);
    static bool setGeolocationBase(const std::string& baseUrl, std::string* why = nullptr);
    static const std::string& geolocationUrl();
    // How long the request may take (tests shorten it).
    static void setRequestTimeout(std::chrono::milliseconds total);

    // Reads a reply into the gate; false with the reason (logged by the caller).
    static bool parseAddress(const std::string& body, AddressResponseBody& out, std::string& error);
    static bool isRestrictedCity(const std::string& city);

    // The time queries, on the device's clock (or the one --now fixes).
    static int32_t GetTimeStamp(const clock::CivilTime& dateTime);
    static clock::CivilTime GetDateTime(int64_t seconds);
    static int32_t bjNow();
    static bool IsFreeTime(const clock::CivilTime& dateTime);
    static bool IsFreeTime(int64_t seconds) { return IsFreeTime(GetDateTime(seconds)); }
    static bool IsWeekendIn(const clock::CivilTime& dateTime);
    static bool IsWeekendIn(int64_t seconds) { return IsWeekendIn(GetDateTime(seconds)); }
    static bool InFreeTime();
    static bool IsWeekend();

    static void reflect(TypeBuilder<AreaAdMgr>& t);

  private:
    Task requestAddress();
    std::unique_ptr<WebRequest> request_;
};

}  // namespace hc::game
