/*
 * Forks a child that opens the company store and runs the given work, writing the running count to
 * a pipe after each post to the chart table. The parent reads counts up to the chosen post, kills
 * the child with SIGKILL and reports whether it had already exited normally.
 */
#include "killed_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "store/company_settings.h"

namespace orvel::testing {

bool RunAndKillAfterPosts(const std::string& companyFolder, const ChildWork& work, int posts, int stopAt,
                          std::chrono::microseconds delay) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        try {
            store::CompanyStore store;
            chart::HeadlessChartHost host;
            chart::ChartRules rules(store, host);
            int posted = 0;
            // Chains the rules' own hook, so they still run before each post is counted.
            auto rulesAfterPost = store.tblPlano.AfterPost;
            store.tblPlano.AfterPost = [&](store::DataSet& dataSet) {
                rulesAfterPost(dataSet);
                ++posted;
                if (write(fds[1], &posted, sizeof posted) != sizeof posted) _exit(2);
                while (posted == stopAt) pause();
            };
            store.SetClassificationMask(store::kDefaultEmptyMask);
            store.SetCompanyFolder(companyFolder);
            work(store, rules);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    close(fds[1]);
    // With stopAt 0 the child never pauses, so the parent waits for every post and then sleeps for
    // delay before killing.
    const int last = stopAt > 0 ? stopAt : posts;
    int posted = 0;
    while (posted < last && read(fds[0], &posted, sizeof posted) == sizeof posted) {
    }
    if (stopAt == 0) std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace orvel::testing
