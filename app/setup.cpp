#include "app/setup.hpp"

#include <algorithm>
#include <fstream>
#include <future>
#include <map>
#include <sstream>

#include "content/audio/register_audio.hpp"
#include "content/levels/register_levels.hpp"
#include "content/menu/menu_scene.hpp"
#include "content/models/register_models.hpp"
#include "content/textures/register_textures.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/input_limits.hpp"
#include "engine/core/joystick.hpp"
#include "engine/core/log.hpp"
#include "engine/host/desktop_host.hpp"
#include "engine/host/host.hpp"
#include "engine/npc/npc_components.hpp"
#include "engine/particles/particle_components.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_components.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/log_sink.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/prefs.hpp"
#include "engine/services/profile_store.hpp"
#include "engine/spline/spline_components.hpp"
#include "engine/ui/widgets.hpp"
#include "game/foundation/load_failure.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/foundation/register.hpp"
#include "game/gameplay/level_tables.hpp"
#include "game/gameplay/register.hpp"
#include "game/menu/languages.hpp"
#include "game/menu/menu_links.hpp"
#include "game/menu/register.hpp"
#include "game/publisher/area_ad_mgr.hpp"
#include "game/publisher/host_elements.hpp"
#include "game/publisher/register.hpp"
#include "game/world/register.hpp"

namespace hc::app {

bool scriptedRun(const RunOptions& o) {
    return !o.screenshot.empty() || o.frames || o.seconds || !o.replay.empty();
}

void registerAllTypes() {
    registerCoreTypes();
    registerPhysicsTypes();
    registerParticleTypes();
    registerRenderTypes();
    registerAnimTypes();
    registerNpcTypes();
    registerSplineTypes();
    registerAudioTypes();
    registerUiTypes();
    registerDesktopHostTypes();
    game::registerFoundationTypes();
    game::registerPublisherTypes();
    game::registerGameplayTypes();
    game::registerMenuTypes();
    game::registerWorldTypes();
    content::registerLevelContent();
    content::menu::registerMenuContent();
    // The meshes, clips, textures and generators made by code, which scenes name.
    content::registerModels();
    content::registerTextures();
}

namespace {
// content/settings.json: the outside addresses this build may open.
bool applySettings(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) return true;  // every setting has a safe default
    std::stringstream body;
    body << in.rdbuf();
    std::string why;
    Json j = parseJson(body.str(), why);
    if (j.is_discarded() || !j.is_object()) {
        error = file.string() + ": not a JSON object" + (why.empty() ? "" : ": " + why);
        return false;
    }
    auto text = [&](const char* key, auto apply) {
        if (!j.contains(key)) return true;
        if (!j[key].is_string()) {
            error = file.string() + ": /" + key + ": expected a string";
            return false;
        }
        apply(j[key].get<std::string>());
        return true;
    };
    if (j.contains("allowedUrlSchemes")) {
        const Json& a = j["allowedUrlSchemes"];
        std::vector<std::string> schemes;
        for (size_t i = 0; a.is_array() && i < a.size(); ++i)
            if (a[i].is_string()) schemes.push_back(a[i].get<std::string>());
        if (!a.is_array() || schemes.size() != a.size()) {
            error = file.string() + ": /allowedUrlSchemes: expected an array of scheme names";
            return false;
        }
        platform::setAllowedUrlSchemes(std::move(schemes));
    }
    if (j.contains("menuLinks")) {
        const Json& l = j["menuLinks"];
        std::map<std::string, std::string> links;
        for (auto it = l.begin(); l.is_object() && it != l.end(); ++it)
            if (it->is_string()) links[it.key()] = it->get<std::string>();
        if (!l.is_object() || links.size() != l.size()) {
            error = file.string() + ": /menuLinks: expected an object of addresses";
            return false;
        }
        game::setMenuLinks(std::move(links));
    }
    return text("storeWebPrefix", [](std::string v) { platform::setStoreWebPrefix(std::move(v)); }) &&
           text("storeSearchWebPrefix",
                [](std::string v) { platform::setStoreSearchWebPrefix(std::move(v)); }) &&
           text("paidEditionAddress", [](std::string v) { game::setPaidEditionAddress(std::move(v)); }) &&
           text("geolocationHost", [](std::string v) { game::AreaAdMgr::setGeolocationHost(v); }) &&
           text("supportMailDomain", [](std::string v) { game::EmailManager::setMailDomain(std::move(v)); });
}
}  // namespace

// Another process (a second game, `housecat profile set`) may commit to the same profile: the
// mirror catches up once a frame, and writes that met a lock get their next try.
struct ProfileRefresh : Subsystem {
    void beginFrame() override { Prefs::refresh(); }
};

struct GameSession::Services {
    std::unique_ptr<ProfileStore> store;
    std::future<void> musicPreload;
    ~Services() {
        if (musicPreload.valid()) musicPreload.wait();
        Prefs::use(nullptr);
    }
};

GameSession::GameSession() = default;

GameSession::~GameSession() {
    engine_.reset();
    services_.reset();
    HostBridge::setHost(nullptr);
    clock::setFixed(std::nullopt);
    if (ContentLibrary::current() == content_.get()) ContentLibrary::setCurrent(nullptr);
}

bool GameSession::open(const RunOptions& o, std::string& error) {
    registerAllTypes();
    services::setLogSink([](int level, std::string_view text) {
        log::write(static_cast<log::Level>(std::clamp(level, 0, 3)), text);
    });
    platform::setSystemLanguageOverride(o.systemLanguage.empty() ? std::nullopt
                                                                 : std::optional(o.systemLanguage));
    platform::setSystemMemoryOverride(o.memoryMb);
    services_ = std::make_unique<Services>();
    if (!o.now.empty()) {
        clock::WallTime start;
        if (!clock::parseIso8601(o.now, start, error)) {
            error = "--now " + o.now + ": " + error;
            return false;
        }
        // The clock moves on with the run's unscaled time: simulated in a replay, real in a window.
        clock::setFixed(start, [] {
            const Engine* e = Engine::current();
            return e ? e->time().unscaledTime : 0.0;
        });
    }
    // Headless runs, scripted captures and the bot (the attract mode too) are for tests and
    // show: they never touch the player's own profile unless one is named.
    std::filesystem::path profile = o.profile;
    if (profile.empty() && !o.headless && !scriptedRun(o) && !o.autoplay) profile = defaultProfilePath();
    if (profile.empty())
        services_->store = std::make_unique<ProfileStore>();
    else {
        try {
            services_->store = std::make_unique<ProfileStore>(profile);
        } catch (const std::exception& e) {
            error = "cannot open the profile " + profile.string() + ": " + e.what();
            return false;
        }
    }
    Prefs::use(services_->store.get());
    // The attract mode's throwaway profile speaks the system's language, as a first start would.
    if (o.autoplay && !o.headless && o.profile.empty()) {
        const int language = game::languageForSystem(platform::systemLanguage());
        Prefs::setInt(game::keys::kLanguage, language >= 0 ? language : game::kEnglish);
    }

    engine_ = std::make_unique<Engine>();
    content_ = std::make_unique<ContentLibrary>(contentDir(o));
    ContentLibrary::setCurrent(content_.get());
    if (!applySettings(content_->root() / "settings.json", error)) return false;
    auto build = content_->readBuildList(error);
    if (!error.empty()) return false;
    engine_->setBuildList(build);
    engine_->setSceneSource(content_->makeSource());
    engine_->time().fixedDeltaTime = 0.02f;
    game::handleFailedSceneChanges(*engine_);

    // The desktop host stands in for the ad network on screen; headless replays meet the same
    // reward video and can watch it to the end or close it.
    std::unique_ptr<ScriptedHost> host = std::make_unique<DesktopHost>();
    if (!o.hostConfig.empty() && !host->loadConfig(o.hostConfig, error)) return false;
    HostBridge::setHost(std::move(host));
    HostBridge::clearCalls();
    engine_->addSubsystem<HostSubsystem>(*engine_);
    engine_->addSubsystem<ProfileRefresh>();
    addPhysics(*engine_);
    addParticles(*engine_);
    setMeshPointSource([](const std::string& name) {
        std::vector<Vec3> points;
        if (auto mesh = MeshLibrary::get(name))
            for (auto& v : mesh->vertices) points.push_back(v.position);
        return points;
    });
    addAudio(*engine_, !o.headless);
    auto audioLog = [](std::string_view line) { log::info("audio: {}", line); };
    // Headless runs play no sound: their music is only as long as the real tracks.
    content::registerAudioClips(content::defaultAudioCacheDir(), audioLog, o.headless);
    // A player should never wait for a sound or a track to be made; headless runs make them on use.
    if (!o.headless)
        services_->musicPreload = std::async(std::launch::async, [] {
            content::preloadSounds();
            content::preloadMusic();
        });
    addUi(*engine_);
    // Up front rather than on first use: a spider or a person made while the engine walks its
    // subsystems (a spawn from a contact) must not add one to the list being walked.
    npcSystem(*engine_);
    splineSystem(*engine_);
    return true;
}

}  // namespace hc::app
