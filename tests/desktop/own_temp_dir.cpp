// Every run of the desktop test binary writes its pictures and fixtures into a folder of its
// own: ctest runs each window test as a process of its own, side by side, and the fixtures
// name their files alike.
#include <cstdlib>
#include <string>

namespace {

const bool ownTempDir = [] {
    std::string base = "/tmp";
    if (const char* asked = std::getenv("TEST_TMPDIR"); asked && *asked)
        base = asked;
    std::string pattern = base + "/busline_desktop_XXXXXX";
    if (mkdtemp(pattern.data()))
        setenv("TEST_TMPDIR", pattern.c_str(), 1);
    return true;
}();

}  // namespace
