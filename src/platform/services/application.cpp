/*
 * Keeps what the scripts ask of the application: links, quit requests, quality level and sleep
 * time-out are stored in the object, while frame pacing is written to the engine's Time. Scripts
 * use the free functions in the application namespace, which look up the installed system on each
 * call that needs it. With an engine but no such system, the setters log an error and the getters
 * quietly answer defaults. Out-of-range numbers are replaced or refused with a warning, depending
 * on the setting.
 */
#include "platform/services/application.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <fmt/format.h>

#ifndef BUSLINE_VERSION
// Used when the build does not define a version; it then serves both an Application with no
// version in its settings and version() without a service.
#define BUSLINE_VERSION "0.0.0"
#endif

namespace engine {

Application::Application(Engine& engine, ApplicationSettings settings)
    : engine_(engine),
      version_(settings.version.empty() ? std::string(BUSLINE_VERSION) : std::move(settings.version)),
      identifier_(std::move(settings.identifier)) {
    // setIdentifier refuses empty text as well, so identifier() is not empty after construction.
    if (identifier_.empty())
        identifier_ = ApplicationSettings{}.identifier;
}

void Application::openURL(std::string url) {
    if (url.empty()) {
        engine_.log().warning("Application.openURL: empty link ignored");
        return;
    }
    // The scheme is not checked here; isWebLink is the test for that. The subscriber gets the
    // local url, not the stored element, so opening another link from inside it cannot invalidate
    // its argument.
    links_.push_back(url);
    engine_.log().debug(fmt::format("Application.openURL: {}", url));
    // A subscriber may drop itself while running; call a copy.
    if (auto subscriber = onOpenLink)
        engine_.guard(nullptr, "Application.onOpenLink", [&] { subscriber(url); });
}

// Only counts the request and logs the first one; nothing stops here, and the caller goes on
// running.
void Application::quit() {
    ++quitRequests_;
    if (quitRequests_ == 1)
        engine_.log().debug("Application.quit: quit requested");
}

void Application::setTargetFrameRate(int fps) {
    // Zero and other negatives mean "the platform's default", as -1 does.
    if (fps <= 0 && fps != -1) {
        engine_.log().warning(fmt::format("Application.setTargetFrameRate: {} taken as -1 (platform default)", fps));
        fps = -1;
    }
    // The value lives only in Time, so a change made there directly also shows in
    // targetFrameRate().
    engine_.time().targetFrameRate = fps;
}

int Application::targetFrameRate() const {
    return engine_.time().targetFrameRate;
}

void Application::setVSyncCount(int count) {
    // For example, 7 becomes 4 and -1 becomes 0, each with a warning.
    int clamped = std::clamp(count, 0, 4);
    if (clamped != count)
        engine_.log().warning(fmt::format("Application.setVSyncCount: {} is outside 0..4, using {}", count, clamped));
    engine_.time().vSyncCount = clamped;
}

int Application::vSyncCount() const {
    return engine_.time().vSyncCount;
}

void Application::setQualityLevel(int level) {
    // With six levels the top index is 5, so 9 becomes 5 and -2 becomes 0.
    int clamped = std::clamp(level, 0, kQualityLevels - 1);
    if (clamped != level)
        engine_.log().warning(
            fmt::format("Application.setQualityLevel: {} is outside 0..{}, using {}", level, kQualityLevels - 1, clamped));
    qualityLevel_ = clamped;
}

void Application::setSleepTimeout(int timeout) {
    // The two special values are -1 and -2, so everything from -2 up is accepted. A lower one such
    // as -3 leaves the old setting in place, since there is no sensible nearest value.
    if (timeout < kSystemSetting) {
        engine_.log().warning(fmt::format("Application.setSleepTimeout: {} is not a time-out; kept {}", timeout, sleepTimeout_));
        return;
    }
    sleepTimeout_ = timeout;
}

// Unlike the constructor, this takes an empty version as it is and does not fall back to the
// build's.
void Application::setVersion(std::string version) {
    version_ = std::move(version);
}

void Application::setIdentifier(std::string identifier) {
    if (identifier.empty()) {
        engine_.log().warning("Application.setIdentifier: empty identifier ignored");
        return;
    }
    identifier_ = std::move(identifier);
}

bool isWebLink(std::string_view url) {
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() <= prefix.size())
            return false;  // a bare scheme is not a link
        // The cast is needed because tolower is undefined for negative char values, which
        // non-ASCII bytes can be.
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i])
                return false;
        return true;
    };
    return startsWithNoCase("http://") || startsWithNoCase("https://");
}

namespace application {
namespace {

// The installed Application, or null with one error line naming the call.
Application* service(std::string_view call) {
    Engine* e = Engine::currentOrNull();
    if (!e)
        return nullptr;
    Application* app = e->system<Application>();
    if (!app)
        e->log().error(fmt::format("Application.{}: no application service installed", call));
    return app;
}

// For getters, which may run every frame: no log line.
Application* quietService() {
    Engine* e = Engine::currentOrNull();
    return e ? e->system<Application>() : nullptr;
}

}  // namespace

void openURL(std::string url) {
    if (auto* app = service("openURL"))
        app->openURL(std::move(url));
}
void quit() {
    if (auto* app = service("quit"))
        app->quit();
}
void setTargetFrameRate(int fps) {
    if (auto* app = service("setTargetFrameRate"))
        app->setTargetFrameRate(fps);
}
int targetFrameRate() {
    auto* app = quietService();
    // A default-built Time supplies the fallback, so it follows any change to the defaults there.
    return app ? app->targetFrameRate() : Time{}.targetFrameRate;
}
void setVSyncCount(int count) {
    if (auto* app = service("setVSyncCount"))
        app->setVSyncCount(count);
}
int vSyncCount() {
    auto* app = quietService();
    return app ? app->vSyncCount() : Time{}.vSyncCount;
}
void setQualityLevel(int level) {
    if (auto* app = service("setQualityLevel"))
        app->setQualityLevel(level);
}
int qualityLevel() {
    auto* app = quietService();
    // Repeats the starting value of qualityLevel_; the two must change together, as must the
    // fallback in sleepTimeout().
    return app ? app->qualityLevel() : Application::kQualityLevels - 1;
}
void setSleepTimeout(int timeout) {
    if (auto* app = service("setSleepTimeout"))
        app->setSleepTimeout(timeout);
}
int sleepTimeout() {
    auto* app = quietService();
    return app ? app->sleepTimeout() : Application::kSystemSetting;
}
// A constant that needs no service; it must agree with the member function of the same name, as
// must platform().
bool isMobilePlatform() {
    return false;
}
std::string platform() {
    return "desktop";
}
std::string version() {
    auto* app = quietService();
    return app ? app->version() : std::string(BUSLINE_VERSION);
}
std::string identifier() {
    auto* app = quietService();
    return app ? app->identifier() : ApplicationSettings{}.identifier;
}

}  // namespace application
}  // namespace engine
