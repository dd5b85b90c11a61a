#pragma once

#include <memory>

#include "platform/core/engine.h"

// Where the game's engine is put together: every type the scenes may name, and every
// system the frame runs. The headless runner, the tests and the desktop front end all
// start their engines here so that they see the same game.
namespace app {

// Registers every component type of every layer with the global registry. Idempotent:
// the first call does the work. Later layers of the game add their registration
// functions here, in one place.
void registerAllTypes();

// A fresh engine (a process start) with every type registered, every system installed
// and the game's build list (in place of any list in `config`).
std::unique_ptr<engine::Engine> makeEngine(engine::EngineConfig config = {});

}  // namespace app
