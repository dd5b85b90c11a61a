#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

// Publication settings of the build; the app fills them in before installing the services.
struct ApplicationSettings {
    std::string version;  // empty: the project version this library was built with
    std::string identifier = "com.busline.game";
};

// The application as the game's scripts see it: links to open, the quit request, the frame
// pacing they ask for, graphics quality, screen sleep and what platform this is. Nothing here
// acts on the outside world; it records what was asked, and the front ends act on it.
class Application : public System {
public:
    static constexpr int kNeverSleep = -1;     // the screen never dims
    static constexpr int kSystemSetting = -2;  // the device's own sleep setting
    static constexpr int kQualityLevels = 6;   // levels 0..5; the dashboard uses 1, 3 and 5

    explicit Application(Engine& engine, ApplicationSettings settings = {});

    // ---- links ----
    // Records the link (an empty one is refused with a warning) and tells the subscriber.
    void openURL(std::string url);
    const std::vector<std::string>& links() const { return links_; }
    // The link opened last, or empty.
    std::string lastLink() const { return links_.empty() ? std::string() : links_.back(); }
    // The front end subscribes here to open links; a throwing subscriber is logged, not fatal.
    std::function<void(const std::string& url)> onOpenLink;

    // ---- quitting ----
    void quit();
    bool quitRequested() const { return quitRequests_ > 0; }
    int quitRequests() const { return quitRequests_; }

    // ---- frame pacing (kept in engine::Time, where the front ends read it) ----
    // -1 asks for the platform's default rate.
    void setTargetFrameRate(int fps);
    int targetFrameRate() const;
    // 0 (no sync) to 4 vertical blanks per frame; others are clamped with a warning.
    void setVSyncCount(int count);
    int vSyncCount() const;

    // ---- graphics quality ----
    // 0..kQualityLevels-1; others are clamped with a warning.
    void setQualityLevel(int level);
    int qualityLevel() const { return qualityLevel_; }

    // ---- screen sleep ----
    // kNeverSleep, kSystemSetting or a number of seconds (>= 0); anything else is refused.
    void setSleepTimeout(int timeout);
    int sleepTimeout() const { return sleepTimeout_; }

    // ---- what this is ----
    bool isMobilePlatform() const { return false; }
    std::string platform() const { return "desktop"; }
    const std::string& version() const { return version_; }
    void setVersion(std::string version);
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier);

private:
    Engine& engine_;
    std::vector<std::string> links_;
    int quitRequests_ = 0;
    int qualityLevel_ = kQualityLevels - 1;
    int sleepTimeout_ = kSystemSetting;
    std::string version_;
    std::string identifier_;
};

// True for http:// and https:// links (any case of the scheme) with something after it;
// the only kind a front end may hand to the system browser.
bool isWebLink(std::string_view url);

// What scripts call. Without a running engine or an installed Application these log one
// error line (when there is a log) and do nothing; getters then answer the defaults.
namespace application {
void openURL(std::string url);
void quit();
void setTargetFrameRate(int fps);
int targetFrameRate();
void setVSyncCount(int count);
int vSyncCount();
void setQualityLevel(int level);
int qualityLevel();
void setSleepTimeout(int timeout);
int sleepTimeout();
bool isMobilePlatform();
std::string platform();
std::string version();
std::string identifier();
}  // namespace application

}  // namespace engine
