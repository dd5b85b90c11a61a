#pragma once

// tinygltf as this library uses it: no image decoding (images stay encoded for the window's
// texture cache), no image writing and no file system (a model is read from memory and may
// name no other file). Every file of the library includes tinygltf through here, so all of
// them see the same declarations; tinygltf_impl.cpp holds its one implementation.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <fstream>  // tinygltf writes files with it but leaves the include to us

#include <tiny_gltf.h>
