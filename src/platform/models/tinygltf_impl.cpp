// The one translation unit that compiles tinygltf's implementation (kept out of unity batches).
#define TINYGLTF_IMPLEMENTATION
#include "platform/models/tinygltf_setup.h"
