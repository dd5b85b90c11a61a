#include "app/headless/commands.h"

int main(int argc, char** argv) {
    return app::headless::runCommandLine(argc, argv);
}
