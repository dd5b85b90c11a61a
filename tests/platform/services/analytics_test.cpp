/*
 * Checks that analytics calls are recorded both in memory and in a file of JSON lines, and that
 * the Firebase status and settings are kept. The free functions find the service through the
 * running engine, so each test starts an engine on its own temporary data directory and installs
 * the services there. Restarting on the same directory shows what survives a run and how the
 * configuration file is read.
 */
#include "platform/services/analytics.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "platform/services/ads_services_register.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

class AnalyticsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/busline-analytics-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        start();
    }
    void TearDown() override {
        // Shuts the engine down before the directory it writes to is removed.
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    void start() {
        auto c = quietConfig();
        c.dataDir = dir;
        restart(c);
        // Also used in the middle of tests to begin a new run; references obtained from an()
        // before that are no longer valid.
        installAdServices(e());
    }
    Analytics& an() { return *e().system<Analytics>(); }
    std::vector<nlohmann::json> fileLines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "analytics.jsonl");
        // parse throws on malformed text, so a half-written line fails the test instead of being
        // skipped.
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::filesystem::path dir;
};

TEST_F(AnalyticsTest, EveryEventIsKeptInMemoryAndAppendedAsOneJsonLine) {
    gameanalytics::initialize();
    gameanalytics::newAdEvent(GAAdAction::Show, GAAdType::Banner, "ADMOB", " _BannerAdId unit-1");
    gameanalytics::newBusinessEvent("USD", 12500, "Banner", "unit-1", "");
    // The parts are joined as they stand, with the commas coming from the arguments themselves;
    // the check on contains() below relies on that.
    firebase::logEvent("adValue.CurrencyCode = USD", ", adValue.Value = 12500", ", Formate = Banner, Banner Ad Id = unit-1");
    firebase::logEvent("level_start");

    ASSERT_EQ(an().events().size(), 5u);
    // The initialisation call counts as an event too, next to the ad and business events.
    EXPECT_EQ(an().count("GameAnalytics"), 3u);
    EXPECT_EQ(an().count("Firebase", "event"), 2u);
    EXPECT_TRUE(an().contains("adValue.CurrencyCode = USD, adValue.Value = 12500, Formate = Banner"));
    EXPECT_FALSE(an().contains("RewardReceived"));
    EXPECT_TRUE(an().contains("\"amount\":12500"));

    auto lines = fileLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1]["service"], "GameAnalytics");
    EXPECT_EQ(lines[1]["action"], "Show");
    EXPECT_EQ(lines[1]["placement"], " _BannerAdId unit-1");
    EXPECT_EQ(lines[2]["amount"], 12500);
    EXPECT_EQ(lines[3]["parameter"], ", adValue.Value = 12500");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "analytics.jsonl").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may read and write,
    // others have no access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    start();  // a new run appends to the same file
    firebase::logEvent("again");
    EXPECT_EQ(fileLines().size(), 6u);
    // The file grows from 5 to 6 lines across runs, while the list in memory starts empty with
    // each engine.
    EXPECT_EQ(an().events().size(), 1u);
}

TEST_F(AnalyticsTest, DependencyCheckAnswersAtTheServiceStepWithTheConfiguredStatus) {
    std::vector<FirebaseDependencyStatus> answers;
    auto ask = [&] { firebase::checkAndFixDependenciesAsync([&](FirebaseDependencyStatus s) { answers.push_back(s); }); };
    ask();
    EXPECT_TRUE(answers.empty());
    // Delivers the first answer before the status changes, so the two answers differ.
    frames(1);
    ASSERT_TRUE(an().firebase("unavailable"));
    ask();
    frames(1);
    // An unknown status name is refused with false.
    EXPECT_FALSE(an().firebase("sometimes"));
    EXPECT_EQ(answers, (std::vector<FirebaseDependencyStatus>{FirebaseDependencyStatus::Available,
                                                              FirebaseDependencyStatus::UnavailableOther}));
    EXPECT_EQ(dependencyStatusName(answers[1]), "UnavailableOther");

    // The stream is a temporary and closes here, so start() finds the complete file.
    std::ofstream(dir / "analytics.json") << R"({ "firebase": "UnavailableMissing" })";
    start();
    EXPECT_EQ(an().firebaseDependencies(), FirebaseDependencyStatus::UnavailableMissing);
    // A value of the wrong type costs one log line and falls back to Available; the status from
    // the previous run does not carry over.
    std::ofstream(dir / "analytics.json") << R"({ "firebase": 3 })";
    start();
    EXPECT_EQ(e().log().errorCount(), 1u);
    EXPECT_EQ(an().firebaseDependencies(), FirebaseDependencyStatus::Available);
}

TEST_F(AnalyticsTest, FirebaseSettingsAreKept) {
    firebase::setAnalyticsCollectionEnabled(true);
    firebase::setUserProperty(std::string(firebase::kUserPropertySignUpMethod), "Google");
    firebase::setSessionTimeoutDuration(1800);
    EXPECT_TRUE(an().firebaseCollectionEnabled());
    EXPECT_EQ(an().firebaseUserProperties().at("sign_up_method"), "Google");
    EXPECT_EQ(an().firebaseSessionTimeout(), 1800);
}

TEST_F(AnalyticsTest, WithoutTheServiceEachCallLogsOneLine) {
    // A plain restart leaves the services out, so an() must not be used here; each of the two
    // calls logs a line of its own.
    restart();
    gameanalytics::initialize();
    firebase::logEvent("x");
    EXPECT_EQ(e().log().errorCount(), 2u);
}

}  // namespace
