/*
 * Sends share intents the way the scripts do, through android::startActivity, and checks what the
 * installed AndroidBridge made of them. The fixture installs the services before a test body runs,
 * so the call finds a bridge; an accepted share then shows in shares(), in lastShare() and
 * lastShareText(), and in the onShare subscriber. Faults are read from the engine log instead, and
 * one test counts its lines exactly, so any further line logged up to that point would break it.
 */
#include "platform/services/android_bridge.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/services_register.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

class AndroidBridgeTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        installServices(e());
    }
    // Looks the service up on every call, so it follows the engine across restart(). The pointer
    // is dereferenced unchecked: don't call this while no services are installed.
    AndroidBridge& bridge() { return *e().system<AndroidBridge>(); }

    // The menu's share button, step by step as the scripts go through the Java bridge.
    static void shareStorePage(const std::string& link, const std::string& subject = {}) {
        AndroidIntent intent;
        intent.setAction(std::string(AndroidIntent::kActionSend));
        if (!subject.empty())
            intent.putExtra(std::string(AndroidIntent::kExtraSubject), subject);
        intent.putExtra(std::string(AndroidIntent::kExtraText), link);
        intent.setType("text/plain");
        // The chooser wraps the send intent as its target. The record is made from the inner
        // intent, so its action reads SEND, and the wrapper shows only in viaChooser and
        // chooserTitle.
        AndroidIntent chooser = AndroidIntent::createChooser(intent, "Share");
        android::startActivity(chooser);
    }
};

TEST_F(AndroidBridgeTest, ShareIntentIsRecordedWithItsExtrasAndChooserTitle) {
    EXPECT_FALSE(bridge().lastShare().has_value());
    EXPECT_EQ(bridge().lastShareText(), "");

    shareStorePage("https://example.com/store/busline", "Busline");

    auto share = bridge().lastShare();
    ASSERT_TRUE(share.has_value());
    EXPECT_EQ(share->action, "android.intent.action.SEND");
    EXPECT_EQ(share->type, "text/plain");
    const std::vector<AndroidExtra> extras = {{"android.intent.extra.SUBJECT", "Busline"},
                                              {"android.intent.extra.TEXT", "https://example.com/store/busline"}};
    // Compared as a whole list: a missing or additional extra fails here, and so does a different
    // order.
    EXPECT_EQ(share->extras, extras);
    EXPECT_TRUE(share->viaChooser);
    EXPECT_EQ(share->chooserTitle, "Share");
    EXPECT_EQ(bridge().lastShareText(), "https://example.com/store/busline");
}

TEST_F(AndroidBridgeTest, SharesAreKeptInOrderAndHandedToTheSubscriber) {
    std::vector<std::string> seen;
    bridge().onShare = [&](const ShareRecord& r) { seen.push_back(r.text()); };
    shareStorePage("https://example.com/store/busline");
    shareStorePage("https://example.com/store/other-game");

    ASSERT_EQ(bridge().shares().size(), 2u);
    EXPECT_EQ(bridge().shares().at(0).text(), "https://example.com/store/busline");
    EXPECT_EQ(bridge().lastShareText(), "https://example.com/store/other-game");
    EXPECT_EQ(seen, (std::vector<std::string>{"https://example.com/store/busline", "https://example.com/store/other-game"}));
}

TEST_F(AndroidBridgeTest, IntentsAreValues) {
    AndroidIntent intent;
    intent.setAction(std::string(AndroidIntent::kActionSend)).setType("text/plain");
    intent.putExtra(std::string(AndroidIntent::kExtraText), "first");
    intent.putExtra(std::string(AndroidIntent::kExtraText), "second");  // replaces, keeps one entry
    EXPECT_EQ(intent.extras().size(), 1u);
    EXPECT_EQ(intent.extra(AndroidIntent::kExtraText), "second");
    EXPECT_FALSE(intent.hasExtra(AndroidIntent::kExtraSubject));

    AndroidIntent chooser = AndroidIntent::createChooser(intent, "Share");
    // Must not reach the chooser, which took its own copy of the intent: its target still answers
    // "second".
    intent.putExtra(std::string(AndroidIntent::kExtraText), "changed after");
    EXPECT_EQ(chooser.action(), AndroidIntent::kActionChooser);
    ASSERT_NE(chooser.target(), nullptr);
    EXPECT_EQ(chooser.target()->extra(AndroidIntent::kExtraText), "second");

    // A copied chooser has to bring its target along, or the share started from it would have no
    // text to record.
    AndroidIntent copy = chooser;
    android::startActivity(copy);
    EXPECT_EQ(bridge().lastShareText(), "second");
    EXPECT_EQ(bridge().lastShare()->chooserTitle, "Share");
}

TEST_F(AndroidBridgeTest, PlainSendIsRecordedWithoutChooser) {
    AndroidIntent intent;
    intent.setAction(std::string(AndroidIntent::kActionSend)).setType("text/plain");
    intent.putExtra(std::string(AndroidIntent::kExtraText), "hello");
    android::startActivity(intent);
    ASSERT_TRUE(bridge().lastShare().has_value());
    EXPECT_FALSE(bridge().lastShare()->viaChooser);
    EXPECT_EQ(bridge().lastShare()->chooserTitle, "");
    EXPECT_EQ(bridge().lastShareText(), "hello");
}

TEST_F(AndroidBridgeTest, FaultsAreLoggedAndNothingStops) {
    // No action set (a script that skipped a step), and an action this platform has no activity for.
    AndroidIntent empty;
    // Wrapping doesn't hide the fault: the chooser is fine, but its target has no action. This
    // call and the VIEW one below leave two log lines and no share.
    android::startActivity(AndroidIntent::createChooser(empty, "Share"));
    AndroidIntent view;
    view.setAction("android.intent.action.VIEW");
    android::startActivity(view);
    EXPECT_TRUE(bridge().shares().empty());
    EXPECT_EQ(e().log().lines().size(), 2u);

    // The share is recorded although its subscriber throws; the exception ends as a log line and
    // doesn't reach the caller.
    bridge().onShare = [](const ShareRecord&) { throw std::runtime_error("clipboard gone"); };
    shareStorePage("https://example.com/store/busline");
    EXPECT_EQ(bridge().lastShareText(), "https://example.com/store/busline");
    EXPECT_TRUE(e().log().contains("clipboard gone"));

    // From here on bridge() has nothing to return, so only the log is checked, and a frame must
    // still run afterwards.
    restart();  // no bridge installed
    shareStorePage("https://example.com/store/busline");
    EXPECT_TRUE(e().log().contains("no Android bridge installed"));
    frames(1);
}

}  // namespace
