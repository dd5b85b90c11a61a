#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The engine's debug log. Every line is kept in memory (tests and the scenario runner
// read it back) and, unless echo is turned off, written to stderr as it happens.
class Log {
public:
    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    const std::vector<LogLine>& lines() const { return lines_; }
    std::size_t errorCount() const { return errors_; }
    bool contains(std::string_view fragment) const;
    void clear();

    void setEcho(bool echo) { echo_ = echo; }
    bool echo() const { return echo_; }
    // Called for every line after it is stored (the runner's trace uses it).
    void setListener(std::function<void(const LogLine&)> listener) { listener_ = std::move(listener); }

private:
    std::vector<LogLine> lines_;
    std::size_t errors_ = 0;
    bool echo_ = true;
    std::function<void(const LogLine&)> listener_;
};

const char* logLevelName(LogLevel level);

}  // namespace engine
