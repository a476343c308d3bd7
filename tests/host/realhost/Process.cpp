/*
 * Starts a child with fork and execvp: its standard input is a pipe, and its output and error
 * share another pipe that a reader thread drains into a mutex-guarded string. running() polls with
 * WNOHANG and keeps the exit status once the child is reaped. stop() sends SIGTERM, then SIGKILL
 * after the grace time, closes stdin, joins the reader and only then closes the read end. TempDir
 * makes a unique folder with mkdtemp and removes it recursively on destruction.
 */
#include "Process.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace realhost
{
Process::Process (const std::vector<std::string>& argv, const std::map<std::string, std::string>& env)
{
    // in carries the parent's writes to the child, out the child's output back. If a pipe fails,
    // pid stays -1, so started() is false and stop() does nothing.
    int in[2], out[2];
    if (pipe (in) != 0)
        return;
    if (pipe (out) != 0)
    {
        close (in[0]);
        close (in[1]);
        return;
    }
    // Built before fork and null-terminated, as execvp needs.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);

    // Taken before fork: if the parent dies before prctl takes effect, getppid differs and the
    // child exits instead of outliving it.
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0)
    {
        // Ends with the test process, whatever way that goes.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit (127);
        // Gives the child its own process group.
        setpgid (0, 0);
        dup2 (in[0], 0);
        dup2 (out[1], 1);
        dup2 (out[1], 2);
        // Only descriptors 0, 1 and 2 stay open in the child.
        close (in[0]);
        close (in[1]);
        close (out[0]);
        close (out[1]);
        for (const auto& [name, value] : env)
            setenv (name.c_str(), value.c_str(), 1);
        // Reached only when exec fails; 127 is the exit status.
        execvp (args[0], args.data());
        _exit (127);
    }
    // The parent must drop its copy of the write end, or the reader would never see end of file.
    close (in[0]);
    close (out[1]);
    if (pid < 0)
    {
        close (in[1]);
        close (out[0]);
        return;
    }
    inFd = in[1];
    outFd = out[0];
    // Reads until end of file or an error, which happens once every writer has gone.
    reader = std::thread ([this]
    {
        char buffer[4096];
        for (;;)
        {
            const ssize_t n = read (outFd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            const std::lock_guard<std::mutex> g (lock);
            collected.append (buffer, (size_t) n);
        }
    });
}

Process::~Process()
{
    stop();
}

bool Process::running()
{
    // Waits only once; after reaping, the pid may belong to another process.
    if (pid <= 0 || reaped)
        return false;
    if (waitpid (pid, &status, WNOHANG) == pid)
    {
        reaped = true;
        return false;
    }
    return true;
}

std::string Process::output() const
{
    const std::lock_guard<std::mutex> g (lock);
    return collected;
}

bool Process::waitForOutput (const std::function<bool (const std::string&)>& ready, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        if (ready (output()))
            return true;
        if (! running() || std::chrono::steady_clock::now() > end)
            return ready (output());
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

void Process::send (const std::string& text)
{
    if (inFd >= 0)
    {
        // A partial or failed write is not retried.
        const ssize_t written = write (inFd, text.data(), text.size());
        (void) written;
    }
}

int Process::stop (std::chrono::milliseconds grace)
{
    if (pid > 0 && ! reaped)
    {
        kill (pid, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + grace;
        while (running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        if (! reaped)
        {
            kill (pid, SIGKILL);
            if (waitpid (pid, &status, 0) == pid)
                reaped = true;
        }
    }
    if (inFd >= 0)
    {
        close (inFd);
        inFd = -1;
    }
    // Joined before outFd is closed, so the thread never reads a closed or reused descriptor.
    if (reader.joinable())
        reader.join();
    if (outFd >= 0)
    {
        close (outFd);
        outFd = -1;
    }
    // -1 when the child never started or could not be reaped.
    return reaped ? status : -1;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kestra-realhost-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; on failure path stays empty and the destructor removes
    // nothing.
    if (mkdtemp (pattern.data()) != nullptr)
        path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (! path.empty())
        std::filesystem::remove_all (path, ignored);
}
} // namespace realhost
