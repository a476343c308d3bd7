#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A program the tests start and stop themselves: its standard output and
// error are collected by a thread, its standard input is a pipe. It is
// stopped by its own process id, and it is told to end (SIGTERM) when the
// test process dies first, so that nothing it started outlives it.
namespace realhost
{
class Process
{
public:
    Process (const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {});
    ~Process();

    bool started() const { return pid > 0; }
    bool running();
    // Everything the program printed so far.
    std::string output() const;
    // Waits until the output satisfies the predicate, the program ends or
    // the time is up; says whether the predicate held.
    bool waitForOutput (const std::function<bool (const std::string&)>& ready, std::chrono::milliseconds timeout);
    void send (const std::string& text);
    // SIGTERM, then SIGKILL if it has not ended after the grace time; waits
    // for it. Returns the exit status as waitpid gave it, or -1.
    int stop (std::chrono::milliseconds grace = std::chrono::milliseconds (8000));

private:
    pid_t pid = -1;
    int inFd = -1;
    int outFd = -1;
    bool reaped = false;
    int status = -1;
    std::thread reader;
    mutable std::mutex lock;
    std::string collected;
};

// A temporary folder, removed with everything in it.
struct TempDir
{
    TempDir();
    ~TempDir();
    std::string path;
};
} // namespace realhost
