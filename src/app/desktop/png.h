#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace app::desktop {

// Writes 8-bit RGBA pixels (top row first) as a PNG; false when the file can't be written.
bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace app::desktop
