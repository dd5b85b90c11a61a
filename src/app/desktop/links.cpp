/*
 * Checks a link and starts xdg-open on it as a child process, whose end a detached thread waits
 * for, so the caller is not held up while the opener runs.
 */
#include "app/desktop/links.h"

#include <cstring>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include <spawn.h>

#include "platform/services/application.h"

extern char** environ;

namespace app::desktop {

bool openInBrowser(const std::string& url, std::string* error) {
    if (!engine::isWebLink(url)) {
        if (error)
            *error = "only http and https links are opened, not \"" + url + "\"";
        return false;
    }
    std::string program = "xdg-open";
    // The argument array must end with a null pointer, which is how the spawned program's argument
    // count is found.
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        if (error)
            *error = "cannot start xdg-open to open the link: " + std::string(std::strerror(rc));
        return false;
    }
    // Reap the opener when it is done, so it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    // The opener's exit status is dropped, so true does not promise that a page opened.
    return true;
}

}  // namespace app::desktop
