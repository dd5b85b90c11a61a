/*
 * Checks the toll post. Its barrier closes while the bus is inside; the bus leaving starts a timed
 * sequence that after about one second marks the toll paid and shows a panel, and about one second
 * later hides the panel and takes the money. The paid flag in busline::paidStops() is shared by
 * the posts and cleared when a level starts, so one payment covers the level. Tests move the post
 * onto the bus and away again instead of driving, then read the barrier, the flag, the panel and
 * the stored cash.
 */
#include "world/check_post.h"

#include "world/bus_scene.h"

using namespace world_testing;
using busline::GameManager;

namespace {

class CheckPostTest : public BusSceneTest {
protected:
    busline::CheckPost& post(int toll, Vector3 at) {
        GameObject& g = marker("Untagged", at, {6, 4, 6});
        auto& p = g.addComponent<busline::CheckPost>();
        GameObject& barrier = object("barrier", &g);
        p.BarrierAnimator = &animatorWith(barrier, {"Up"}, {"Close"});
        p.PayTollPanel = &inactive("toll panel", root.get());
        p.ToolTax = toll;
        return p;
    }
    static bool closed(busline::CheckPost& p) { return p.BarrierAnimator->getBool("Close"); }
    void passThrough(busline::CheckPost& p) {
        // Three frames inside and three outside let both the entry and the exit be noticed; 200
        // units away is far beyond the 6 unit box.
        p.transform().setPosition(busPosition());
        frames(3);
        p.transform().setPosition(busPosition() + Vector3{0, 0, 200});
        frames(3);
    }
    void setCash(int c) { store().setInt(busline::keys::TotalCash, c); }
};

TEST_F(CheckPostTest, TheFirstPostClosesWhileTheBusIsInsideAndChargesOnceItLeaves) {
    buildBusScene();
    auto& p = post(30, {0, 0, -300});
    startDriving();
    setCash(100);
    p.transform().setPosition(busPosition());
    frames(3);
    EXPECT_TRUE(closed(p));
    EXPECT_FALSE(busline::paidStops().tollPaid);
    // Waiting inside costs nothing, because the sequence starts only on leaving.
    runFor(5);
    EXPECT_TRUE(closed(p));
    EXPECT_EQ(cash(), 100);

    p.transform().setPosition(busPosition() + Vector3{0, 0, 200});
    frames(3);
    EXPECT_FALSE(closed(p));
    EXPECT_FALSE(active(p.PayTollPanel));
    // 0.9 s after leaving is short of the one second mark and 1.1 s is past it. The flag and the
    // panel change there, but the cash still reads 100 until the panel goes, when it becomes 100 -
    // 30 = 70.
    runFor(0.9);
    EXPECT_FALSE(busline::paidStops().tollPaid);
    runFor(0.2);
    EXPECT_TRUE(busline::paidStops().tollPaid);
    EXPECT_TRUE(active(p.PayTollPanel));
    EXPECT_EQ(cash(), 100);
    runFor(1);
    EXPECT_FALSE(active(p.PayTollPanel));
    EXPECT_EQ(cash(), 70);
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

TEST_F(CheckPostTest, OncePaidEveryLaterPostOfTheLevelLetsTheBusThrough) {
    buildBusScene();
    auto& first = post(30, {0, 0, -300});
    auto& second = post(50, {0, 0, -600});
    startDriving();
    setCash(100);
    passThrough(first);
    runFor(2.1);
    // The first post is passed again and then the dearer second one. With the flag already set
    // neither charges, so the cash stays at 100 - 30 = 70.
    passThrough(first);
    second.transform().setPosition(busPosition());
    frames(3);
    EXPECT_FALSE(closed(second));
    second.transform().setPosition(busPosition() + Vector3{0, 0, 300});
    runFor(3);
    EXPECT_FALSE(active(second.PayTollPanel));
    EXPECT_EQ(cash(), 70);
}

TEST_F(CheckPostTest, TheTollIsTakenWhateverTheBalance) {
    struct Case {
        int balance, toll, after;
    };
    for (const Case c : {Case{10, 30, -20}, Case{-5, 30, -35}, Case{100, 0, 100}}) {
        SCOPED_TRACE(c.toll);
        // Clears the payment left by the previous round, since no level is started here to do it.
        busline::paidStops().tollPaid = false;
        restart(quietConfig());
        auto& p = object("post").addComponent<busline::CheckPost>();
        p.PayTollPanel = &object("panel");
        p.PayTollPanel->setActive(false);
        p.ToolTax = c.toll;
        setCash(c.balance);
        // Started by name, so no bus or contact is needed. The checks at 1.05 s and 2.05 s fall
        // just after the two marks of the sequence. The balance may go below zero: 10 - 30 = -20.
        p.startSequence("tollSequence");
        runFor(1.05);
        EXPECT_TRUE(p.PayTollPanel->activeSelf());  // shown even for a toll of 0
        runFor(1);
        EXPECT_EQ(cash(), c.after);
        EXPECT_FALSE(p.PayTollPanel->activeSelf());
    }
}

// The barrier and the panel are decoration: a post short of them takes its toll without a
// fault, on the way in or out.
TEST_F(CheckPostTest, APostWithoutBarrierOrPanelStillTakesItsToll) {
    buildBusScene();
    auto& p = post(30, {0, 0, -300});
    p.BarrierAnimator = nullptr;
    p.PayTollPanel = nullptr;
    startDriving();
    setCash(100);
    passThrough(p);
    runFor(2.1);
    EXPECT_TRUE(busline::paidStops().tollPaid);
    EXPECT_EQ(cash(), 70);
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

TEST_F(CheckPostTest, ANewLevelStartsUnpaid) {
    // Set before the scene is built, to stand for a payment carried over from an earlier level.
    busline::paidStops().tollPaid = true;
    buildBusScene();
    startDriving();
    EXPECT_FALSE(busline::paidStops().tollPaid);
}

TEST_F(CheckPostTest, ABusLeavingTwiceBeforeThePanelPaysOnce) {
    buildBusScene();
    auto& p = post(30, {0, 0, -300});
    startDriving();
    setCash(100);
    passThrough(p);
    // This second leaving comes before the first sequence has marked the toll paid, so the flag
    // cannot yet be what prevents a second charge. The cash must end at 70, not 40.
    passThrough(p);
    runFor(3);
    EXPECT_EQ(cash(), 70);
}

TEST_F(CheckPostTest, ThePausedGameHoldsTheToll) {
    buildBusScene();
    auto& p = post(30, {0, 0, -300});
    startDriving();
    setCash(100);
    passThrough(p);
    // The sequence waits in game time, so ten seconds at scale 0 bring it no nearer to its end;
    // once resumed it still needs its two seconds.
    e().time().timeScale = 0;
    runFor(10);
    EXPECT_FALSE(busline::paidStops().tollPaid);
    EXPECT_EQ(cash(), 100);
    e().time().timeScale = 1;
    runFor(2.1);
    EXPECT_EQ(cash(), 70);
}

TEST_F(CheckPostTest, OtherObjectsAreIgnored) {
    buildBusScene();
    auto& p = post(30, {0, 0, -300});
    startDriving();
    setCash(100);
    // The car has a body and a box and is placed exactly on the post, so it differs from the bus
    // in what it is, not in whether it gets there.
    GameObject& car = object("car", root.get());
    car.addComponent<engine::Rigidbody>();
    box(car, {1, 1, 1}, false);
    car.transform().setPosition({0, 0, -300});
    frames(3);
    EXPECT_FALSE(closed(p));
    car.transform().setPosition({0, 0, 300});
    runFor(3);
    EXPECT_EQ(cash(), 100);
}

}  // namespace
