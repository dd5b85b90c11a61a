/*
 * Puts the folder check through a good models folder and then through the same folder with one
 * thing spoiled at a time. The fixture builds that folder in the temp directory and keeps its
 * catalog as JSON in memory, which a test may edit until check() writes it out as models.json and
 * runs the checker. Faults are recognised by a fragment of the report's text, so other problems
 * may stand beside the expected one. The last test needs no folder: it hands catalog text straight
 * to the parser.
 */
#include "models/budget_check.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/models/catalog.h"
#include "platform/models/model.h"

#include "models/glb_builder.h"

namespace {

namespace fs = std::filesystem;
using models_test::GlbBuilder;

// A box of the given extents made of `triangles` triangles (the first twelve its faces, the
// rest repeats of one face), written as a .glb.
std::vector<std::uint8_t> boxModel(float w, float h, float l, int triangles) {
    // The bits of i pick the corner: bit 0 the x side, bit 1 the height, bit 2 the z side, so
    // corner 5 is (w/2, 0, l/2). The box stands on y 0 and is centred in x and z.
    GlbBuilder b;
    std::vector<float> pos;
    for (int i = 0; i < 8; ++i) {
        pos.push_back(i & 1 ? w / 2 : -w / 2);
        pos.push_back(i & 2 ? h : 0);
        pos.push_back(i & 4 ? l / 2 : -l / 2);
    }
    std::vector<std::uint16_t> idx = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    // For 40 triangles the 36 face indices grow to 120, the new ones zero until the loop below
    // turns them into copies of the first face. The copies raise the count but leave the extents
    // alone. A count below 12 would cut faces off.
    idx.resize(static_cast<std::size_t>(triangles) * 3, 0);
    for (std::size_t t = 12; t < static_cast<std::size_t>(triangles); ++t) {
        idx[t * 3] = 0, idx[t * 3 + 1] = 2, idx[t * 3 + 2] = 1;
    }
    const int p = b.floats(pos, "VEC3");
    b.node({{"mesh", b.mesh({{"attributes", {{"POSITION", p}}}, {"indices", b.indices16(idx)}})}});
    b.scene({0});
    return b.glb();
}

// The members are public because the spoil functions reach them through a BudgetCheckTest
// reference, which protected access from a derived test class would not allow.
class BudgetCheckTest : public ::testing::Test {
public:
    // Starts from nothing each time, both folder and catalog, so a test may call it again to get
    // the good folder back. The test's name in the path keeps different tests of this fixture
    // apart.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("busline_models_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        catalog_ = {{"format", 1}, {"models", nlohmann::json::object()}};
        // A good folder: a traffic car and a tree with its far model.
        add("car_sedan", boxModel(1.9f, 1.5f, 4.3f, 40), 3000, 250000, {1.9, 1.5, 4.3});
        // The far model is a catalog entry like the others, with a budget of its own; the near
        // tree refers to it by name.
        add("tree_broad_lod1", boxModel(4, 7, 4, 12), 150, 100000, {4, 7, 4});
        add("tree_broad", boxModel(4, 7, 4, 60), 800, 100000, {4, 7, 4}, "tree_broad_lod1");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the model and lists it with the triangle count the loader finds, so the entry agrees
    // with the file unless a test changes it later. A name used twice replaces both file and
    // entry. The ASSERT leaves only this function, not the test that called it.
    void add(const std::string& name, const std::vector<std::uint8_t>& bytes, std::int64_t budgetTriangles,
             std::int64_t budgetBytes, std::vector<double> size, const std::string& lod = "") {
        write(name + ".glb", bytes);
        std::string error;
        auto model = engine::models::loadModel(bytes, &error);
        ASSERT_TRUE(model) << error;
        nlohmann::json entry;
        entry["file"] = name + ".glb";
        entry["triangles"] = model->triangles;
        entry["bytes"] = bytes.size();
        entry["budgetTriangles"] = budgetTriangles;
        entry["budgetBytes"] = budgetBytes;
        entry["size"] = size;
        entry["animate"] = "";
        entry["lod"] = lod;
        // A far model needs a distance: the parser refuses a lod without one, as the last test
        // shows.
        entry["lodDistance"] = lod.empty() ? 0 : 120;
        catalog_["models"][name] = entry;
    }
    void write(const std::string& file, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(dir_ / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The catalog goes to disk only here, so edits to catalog_ made after this call do not reach
    // the checker.
    models_test::BudgetReport check(std::int64_t maxFolderBytes = models_test::kMaxFolderBytes) {
        const std::string text = catalog_.dump(1);
        write("models.json", {text.begin(), text.end()});
        return models_test::checkModelFolder(dir_, maxFolderBytes);
    }
    static std::string joined(const models_test::BudgetReport& r) {
        std::string all;
        for (const auto& p : r.problems) all += p + "\n";
        return all;
    }

    fs::path dir_;
    nlohmann::json catalog_;
};

// car_sedan is expected first; nlohmann::json writes its keys in sorted order, whatever the order
// of the add() calls.
TEST_F(BudgetCheckTest, GoodFolderPassesAndReportsEachModel) {
    const auto report = check();
    EXPECT_TRUE(report.problems.empty()) << joined(report);
    ASSERT_EQ(report.models.size(), 3u);
    EXPECT_EQ(report.models[0].name, "car_sedan");
    EXPECT_EQ(report.models[0].triangles, 40);
    EXPECT_GT(report.folderBytes, 0);
}

TEST_F(BudgetCheckTest, EachFaultIsReportedByName) {
    struct Case {
        const char* name;
        std::function<void(BudgetCheckTest&)> spoil;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"over its triangle budget", [](BudgetCheckTest& t) { t.catalog_["models"]["car_sedan"]["budgetTriangles"] = 30; },
         "car_sedan: 40 triangles, over its budget of 30"},
        {"over its byte budget", [](BudgetCheckTest& t) { t.catalog_["models"]["car_sedan"]["budgetBytes"] = 100; },
         "over its budget of 100"},
        {"a budget above the kind's cap", [](BudgetCheckTest& t) { t.catalog_["models"]["car_sedan"]["budgetTriangles"] = 9000; },
         "above the cap of a car"},
        {"a far tree over its cap", [](BudgetCheckTest& t) { t.catalog_["models"]["tree_broad_lod1"]["budgetTriangles"] = 400; },
         "above the cap of a far tree"},
        {"counted triangles not as listed", [](BudgetCheckTest& t) { t.catalog_["models"]["car_sedan"]["triangles"] = 12; },
         "says 12 triangles, the file has 40"},
        {"size off by 3%",
         [](BudgetCheckTest& t) {
             // 4.43 against 4.3 is 0.13 off, about 3%, where kSizeTolerance allows 2%; the other
             // two extents still agree.
             t.catalog_["models"]["car_sedan"]["size"] = {1.9, 1.5, 4.43};
         },
         "not the listed"},
        {"far model not cheaper",
         [](BudgetCheckTest& t) {
             // 90 triangles stay within the far tree's budget of 150, and add() lists them truly,
             // so the comparison with the near tree's 60 is what fails.
             t.add("tree_broad_lod1", boxModel(4, 7, 4, 90), 150, 100000, {4, 7, 4});
         },
         "not fewer than its 60"},
        {"a file not listed", [](BudgetCheckTest& t) { t.write("stray.glb", boxModel(1, 1, 1, 12)); },
         "stray.glb is in the folder but models.json does not list it"},
        {"a listed file missing", [](BudgetCheckTest& t) { fs::remove(t.dir_ / "car_sedan.glb"); }, "cannot be read"},
        {"a file that does not load",
         [](BudgetCheckTest& t) {
             // The listed size is cut to 100 along with the file, so the two agree and the failed
             // load is what there is to report.
             auto bytes = boxModel(1.9f, 1.5f, 4.3f, 40);
             bytes.resize(100);
             t.write("car_sedan.glb", bytes);
             t.catalog_["models"]["car_sedan"]["bytes"] = 100;
         },
         "car_sedan: does not load"},
        {"a far model not listed", [](BudgetCheckTest& t) { t.catalog_["models"].erase("tree_broad_lod1"); }, "not listed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already called SetUp once for this test; calling it again before each case
        // removes what the case before it spoiled.
        SetUp();
        c.spoil(*this);
        const auto report = check();
        EXPECT_NE(joined(report).find(c.says), std::string::npos) << joined(report);
    }
}

TEST_F(BudgetCheckTest, TheWholeFolderHasACap) {
    // The binary data of the three models alone takes 336 + 456 + 168 = 960 bytes, and their
    // headers and JSON carry the folder past 1000.
    const auto report = check(1000);
    EXPECT_NE(joined(report).find("more than 1000"), std::string::npos) << joined(report);
}

TEST(ModelCatalog, RefusesWhatIsNotTheFormat) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"[]", "not a JSON object"},
        {R"({"format": 2, "models": {}})", "format 1"},
        {R"({"format": 1, "models": {"a": {"file": "../a.glb", "budgetTriangles": 1, "budgetBytes": 1, "size": [1, 1, 1]}}})",
         "not a file name inside"},
        {R"({"format": 1, "models": {"a": {"file": "a.glb", "budgetTriangles": -1, "budgetBytes": 1, "size": [1, 1, 1]}}})",
         "budgetTriangles"},
        {R"({"format": 1, "models": {"a": {"file": "a.glb", "budgetTriangles": 1, "budgetBytes": 1, "size": [1, 0, 1]}}})",
         "three positive numbers"},
        {R"({"format": 1, "models": {"a": {"file": "a.glb", "budgetTriangles": 1, "budgetBytes": 1, "size": [1, 1, 1],
             "animate": "fly"}}})",
         "animate \"fly\""},
        {R"({"format": 1, "models": {"a": {"file": "a.glb", "budgetTriangles": 1, "budgetBytes": 1, "size": [1, 1, 1],
             "lod": "b"}}})",
         "no distance"},
    };
    // Each text breaks one rule, and the error must name that rule, not merely be there.
    for (const auto& [text, says] : cases) {
        std::string error;
        EXPECT_FALSE(engine::models::Catalog::parse(text, &error)) << text;
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
    std::string error;
    // The accepted entry leaves out triangles, bytes and lod, so the parser must do without them.
    const auto ok = engine::models::Catalog::parse(
        R"({"format": 1, "models": {"bus_wheel": {"file": "bus_wheel.glb", "budgetTriangles": 600, "budgetBytes": 60000,
            "size": [1.0, 0.35, 1.0], "animate": "wheel"}}})",
        &error);
    ASSERT_TRUE(ok) << error;
    const auto* wheel = ok->find("bus_wheel");
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->animate, "wheel");
    EXPECT_FLOAT_EQ(wheel->size.y, 0.35f);
}

}  // namespace
