/*
 * Checks the application calls scripts make: links, quitting, frame pacing, quality, sleep and
 * identity. The free functions in application:: forward to the Application service that the
 * fixture installs, and the tests read the result back from the service, from the engine's clock
 * or from the log. Out-of-range values are corrected with a warning and not passed on as they are.
 * Without the service the setters log an error and change nothing, while the getters answer
 * defaults in silence.
 */
#include "platform/services/application.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/services_register.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

class ApplicationTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        installServices(e());
    }
    // Valid only while the services are installed, since the pointer isn't checked. After
    // restart() call installServices() first.
    Application& app() { return *e().system<Application>(); }
};

TEST_F(ApplicationTest, LinksAreRecordedInOrderAndHandedToTheSubscriber) {
    std::vector<std::string> seen;
    app().onOpenLink = [&](const std::string& url) { seen.push_back(url); };

    EXPECT_EQ(app().lastLink(), "");
    application::openURL("https://example.com/rate");
    // Called on the service directly, between two calls of the free function: both ways feed the
    // same list, in call order.
    app().openURL("market://details?id=com.busline.game");
    application::openURL("https://example.com/privacy");

    const std::vector<std::string> expected = {"https://example.com/rate", "market://details?id=com.busline.game",
                                               "https://example.com/privacy"};
    EXPECT_EQ(app().links(), expected);
    EXPECT_EQ(app().lastLink(), "https://example.com/privacy");
    EXPECT_EQ(seen, expected);
}

TEST_F(ApplicationTest, EmptyLinkIsRefusedAndAThrowingSubscriberIsOnlyLogged) {
    app().onOpenLink = [](const std::string&) { throw std::runtime_error("browser gone"); };
    application::openURL("");
    EXPECT_TRUE(app().links().empty());
    EXPECT_TRUE(e().log().contains("empty link"));

    // The link is kept even though the subscriber throws, so a failing browser loses no record.
    application::openURL("https://example.com");
    EXPECT_EQ(app().lastLink(), "https://example.com");
    EXPECT_TRUE(e().log().contains("browser gone"));
    frames(2);  // the frame goes on
}

// Needs no engine, hence the plain TEST. The scheme is matched in any letter case, something must
// follow the "//", and a leading space isn't trimmed away but disqualifies the link.
TEST(WebLink, OnlyHttpAndHttpsLinksQualify) {
    struct Case {
        const char* url;
        bool web;
    };
    const Case cases[] = {
        {"https://example.com", true},
        {"http://example.com/a?b=c", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"https://", false},
        {"market://details?id=x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {" https://example.com", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isWebLink(c.url), c.web) << c.url;
}

TEST_F(ApplicationTest, QuitIsOnlyRecorded) {
    EXPECT_FALSE(app().quitRequested());
    application::quit();
    application::quit();
    EXPECT_TRUE(app().quitRequested());
    EXPECT_EQ(app().quitRequests(), 2);
    frames(1);  // nothing stops the engine itself; the runner and the window watch the flag
    EXPECT_TRUE(app().quitRequested());
}

TEST_F(ApplicationTest, FramePacingSettersReachTheEngineClock) {
    application::setTargetFrameRate(30);
    application::setVSyncCount(0);
    EXPECT_EQ(e().time().targetFrameRate, 30);
    EXPECT_EQ(e().time().vSyncCount, 0);
    EXPECT_EQ(application::targetFrameRate(), 30);
    EXPECT_EQ(application::vSyncCount(), 0);
    // Values in range pass without a word, 0 for vSync included.
    EXPECT_EQ(e().log().lines().size(), 0u);

    // Values the clock can't mean are corrected, each with one warning.
    struct Case {
        int frameRate, vSync;
        int wantFrameRate, wantVSync;
    };
    // A frame rate of 0 or -5 becomes -1, which is itself accepted; a vSync count is held to 0..4,
    // so 7 becomes 4 and -1 becomes 0.
    const Case cases[] = {{0, 7, -1, 4}, {-5, -1, -1, 0}, {-1, 2, -1, 2}};
    for (const Case& c : cases) {
        // Cleared for each row, so that the count below covers this row's two setters only.
        e().log().clear();
        application::setTargetFrameRate(c.frameRate);
        application::setVSyncCount(c.vSync);
        EXPECT_EQ(e().time().targetFrameRate, c.wantFrameRate) << c.frameRate;
        EXPECT_EQ(e().time().vSyncCount, c.wantVSync) << c.vSync;
        // Each comparison adds 0 or 1: the row {0, 7, -1, 4} expects two warnings, {-1, 2, -1, 2}
        // none.
        std::size_t expectedWarnings = (c.frameRate != c.wantFrameRate) + (c.vSync != c.wantVSync);
        EXPECT_EQ(e().log().lines().size(), expectedWarnings) << c.frameRate << " " << c.vSync;
    }
}

TEST_F(ApplicationTest, QualityLevelAndSleepTimeoutKeepOnlyMeaningfulValues) {
    application::setQualityLevel(1);
    EXPECT_EQ(application::qualityLevel(), 1);
    // Levels run from 0 to kQualityLevels - 1; a value outside goes to the nearer end, so 9 ends
    // at the top and -3 at 0.
    application::setQualityLevel(9);
    EXPECT_EQ(application::qualityLevel(), Application::kQualityLevels - 1);
    application::setQualityLevel(-3);
    EXPECT_EQ(application::qualityLevel(), 0);

    EXPECT_EQ(application::sleepTimeout(), Application::kSystemSetting);
    application::setSleepTimeout(Application::kNeverSleep);
    EXPECT_EQ(application::sleepTimeout(), -1);
    application::setSleepTimeout(-7);
    EXPECT_EQ(application::sleepTimeout(), -1);
    application::setSleepTimeout(120);
    EXPECT_EQ(application::sleepTimeout(), 120);
    EXPECT_EQ(e().log().lines().size(), 3u);  // 9, -3 and -7
}

TEST_F(ApplicationTest, PlatformIdentityAndPublicationSettings) {
    EXPECT_FALSE(application::isMobilePlatform());
    EXPECT_EQ(application::platform(), "desktop");
    EXPECT_EQ(application::identifier(), "com.busline.game");
    EXPECT_FALSE(application::version().empty());

    // The settings are handed over at installation, so the engine is restarted to drop the
    // services that SetUp installed with the defaults.
    restart();
    ServiceSettings settings;
    settings.application.version = "2.3.1";
    settings.application.identifier = "com.example.bus";
    installServices(e(), settings);
    EXPECT_EQ(application::version(), "2.3.1");
    EXPECT_EQ(application::identifier(), "com.example.bus");
    app().setVersion("2.4.0");
    EXPECT_EQ(application::version(), "2.4.0");
}

TEST_F(ApplicationTest, InstallingTwiceKeepsOneOfEachService) {
    application::openURL("https://example.com");
    // A second installation must leave the running service alone: a replaced one would have lost
    // the link opened above.
    installServices(e());
    EXPECT_EQ(app().lastLink(), "https://example.com");
    std::size_t applications = 0;
    // The cast is non-null only for an Application, and the comparison adds 1 for each one found.
    for (const auto& s : e().systems()) applications += dynamic_cast<Application*>(s.get()) != nullptr;
    EXPECT_EQ(applications, 1u);
}

TEST_F(ApplicationTest, WithoutTheServiceScriptsGetOneErrorLineAndDefaults) {
    restart();  // no services installed
    application::openURL("https://example.com");
    application::quit();
    application::setTargetFrameRate(30);
    EXPECT_EQ(e().log().errorCount(), 3u);
    EXPECT_TRUE(e().log().contains("Application.openURL: no application service installed"));
    // Still -1 and not 30: without the service the setter doesn't reach the clock.
    EXPECT_EQ(e().time().targetFrameRate, -1);
    EXPECT_EQ(application::targetFrameRate(), -1);
    EXPECT_EQ(application::identifier(), "com.busline.game");
    EXPECT_EQ(e().log().errorCount(), 3u);  // getters stay quiet
}

}  // namespace
