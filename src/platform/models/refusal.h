#pragma once

#include <string>
#include <utility>

// How the readers of this folder give up: a refusal thrown deep inside a reader and turned
// into its error message where the reader was called. It never leaves the library.
namespace engine::models::detail {

struct Refused {
    std::string message;
};

[[noreturn]] inline void refuse(std::string message) {
    throw Refused{std::move(message)};
}

}  // namespace engine::models::detail
