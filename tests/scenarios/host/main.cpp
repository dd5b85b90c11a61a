// The busline command with the test-only probe script registered: what ctest runs the
// scenario files with.
#include "app/headless/commands.h"
#include "probe.h"

int main(int argc, char** argv) {
    scenario_probe::registerProbeTypes();
    return app::headless::runCommandLine(argc, argv);
}
