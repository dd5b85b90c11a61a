/*
 * Stores each line, counts errors, echoes to stderr when enabled and then tells the listener,
 * which therefore sees the log already up to date.
 */
#include "platform/core/log.h"

#include <cstdio>

#include "platform/core/printable.h"

namespace engine {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
    if (level == LogLevel::Error)
        ++errors_;
    if (echo_) {
        // Lines often carry names and strings from scene files: shown escaped, never raw.
        const std::string shown = printable(text);
        std::fprintf(stderr, "[%s] %s\n", logLevelName(level), shown.c_str());
    }
    // The reference points into lines_, whose storage may move on a later write, so a listener
    // keeping the line must copy it.
    if (listener_)
        listener_(lines_.back());
}

bool Log::contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

// Lines and error count reset together; echo and listener stay.
void Log::clear() {
    lines_.clear();
    errors_ = 0;
}

}  // namespace engine
