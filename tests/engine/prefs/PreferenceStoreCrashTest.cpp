/*
 * Kills a process in the middle of saving, again and again, and checks that the file holds one
 * complete generation of values. The forked child raises all keys together, saves, and reports
 * each finished generation through a pipe. After the kill the parent drains the pipe, reopens the
 * same file and compares. The file carries over from one iteration to the next, so the generations
 * keep rising.
 */
#include "engine/prefs/PreferenceStore.h"

#include "tests/engine/prefs/PrefsTestDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace nb {
namespace {

constexpr int KeyCount = 16;
constexpr int Iterations = 200;

std::string KeyName(int i) {
    return "Generation" + std::to_string(i);
}

// Runs in the forked child until it is killed: every save moves all keys to the next
// generation, and the parent hears of each generation only once its save returned.
[[noreturn]] void WriteGenerationsForever(const std::string& path, int reportFd) {
    PreferenceStore store;
    // _exit leaves the child without running the exit handlers it inherited from the test process.
    if (!store.Open(path)) _exit(3);
    int generation = store.GetInt(KeyName(0), 0);
    for (;;) {
        // Reports the generation that is already on disk, first the loaded one, before starting on
        // the next. Reporting any earlier would claim a save that might not have finished.
        if (write(reportFd, &generation, sizeof generation) != sizeof generation) _exit(4);
        ++generation;
        for (int i = 0; i < KeyCount; ++i) store.SetInt(KeyName(i), generation);
        if (!store.Save()) _exit(5);
    }
}

using PreferenceStoreCrashTest = test::PrefsTestDir;

TEST_F(PreferenceStoreCrashTest, AKilledWriterLeavesAllOrNoneOfItsLastSave) {
    const std::string path = PathIn("prefs.db");
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicros(0, 30000);
    int lastVerified = 0;
    int committedInFlight = 0;

    for (int iteration = 0; iteration < Iterations; ++iteration) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteGenerationsForever(path, fds[1]);
        }
        // The parent must give up its own write end, or the read loop below would wait forever
        // instead of seeing the end of the pipe.
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer stopped by itself with code " << WEXITSTATUS(status) << " in iteration " << iteration;

        // A child killed before its first report leaves the pipe empty, and then the last verified
        // value still stands.
        int lastReported = lastVerified, generation = 0;
        while (read(fds[0], &generation, sizeof generation) == sizeof generation) lastReported = generation;
        close(fds[0]);

        PreferenceStore store;
        ASSERT_TRUE(store.Open(path)) << "iteration " << iteration;
        int stored = store.GetInt(KeyName(0), 0);
        for (int i = 1; i < KeyCount; ++i) {
            ASSERT_EQ(store.GetInt(KeyName(i), 0), stored) << "key " << i << " in iteration " << iteration;
        }
        // The kill may fall between a finished save and its report: with 41 reported, 41 and 42
        // are both right.
        ASSERT_TRUE(stored == lastReported || stored == lastReported + 1)
            << "stored " << stored << ", last reported " << lastReported << " in iteration " << iteration;
        if (stored == lastReported + 1) ++committedInFlight;
        lastVerified = stored;
    }
    EXPECT_TRUE(logLines.empty()) << logLines.front();
    RecordProperty("generations", lastVerified);
    RecordProperty("interruptedSavesThatCommitted", committedInFlight);
    std::printf("crash test: %d generations, %d interrupted saves had committed\n", lastVerified,
                committedInFlight);
}

} // namespace
} // namespace nb
