// Runs a program with pipes (or a pseudo-terminal) for its output, reading both to the end.
#include "RunProgram.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace brindle::test {

namespace {

// Reads both descriptors until each reports its end, so neither pipe can fill and stall.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // End of a pipe, or EIO from a terminal whose other side has closed.
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

ProgramResult runProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments, const ProgramOptions& options) {
    ProgramResult result;
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    termios raw{};
    cfmakeraw(&raw);
    if (options.errorTerminal) {
        if (openpty(&errPipe[0], &errPipe[1], nullptr, &raw, nullptr) != 0)
            return result;
    } else if (pipe(errPipe) != 0) {
        return result;
    }
    int inPipe[2] = {-1, -1};
    if (options.input) {
        // A program that stops reading early must not end the test process with SIGPIPE: the
        // write then fails with EPIPE instead.
        std::signal(SIGPIPE, SIG_IGN);
        if (pipe(inPipe) != 0)
            return result;
    }
    if (options.terminal) {
        // Raw mode: the terminal hands the bytes over as written, without turning LF into CRLF.
        winsize size{};
        size.ws_row = options.terminalRows;
        size.ws_col = options.terminalColumns;
        if (openpty(&outPipe[0], &outPipe[1], nullptr, &raw, &size) != 0)
            return result;
    } else if (pipe(outPipe) != 0) {
        return result;
    }

    const pid_t child = fork();
    if (child == 0) {
        if (options.input) {
            dup2(inPipe[0], STDIN_FILENO);
            close(inPipe[0]);
            close(inPipe[1]);
        } else {
            const int nullInput = open("/dev/null", O_RDONLY);
            dup2(nullInput, STDIN_FILENO);
        }
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        for (const auto& [name, value] : options.environment) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        if (options.workingFolder && chdir(options.workingFolder->c_str()) != 0)
            _exit(126);
        std::vector<char*> argv;
        std::string programText = program.string();
        argv.push_back(programText.data());
        std::vector<std::string> copies(arguments);
        for (std::string& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(programText.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    std::thread feeder;
    if (options.input) {
        close(inPipe[0]);
        // Written beside the reading of the output, so that neither side waits on a full pipe.
        feeder = std::thread([fd = inPipe[1], &input = *options.input] {
            std::size_t written = 0;
            while (written < input.size()) {
                const ssize_t wrote = write(fd, input.data() + written, input.size() - written);
                if (wrote < 0 && errno == EINTR)
                    continue;
                if (wrote <= 0)
                    break;
                written += static_cast<std::size_t>(wrote);
            }
            close(fd);
        });
    }
    if (child < 0) {
        if (feeder.joinable())
            feeder.join();
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    drain(outPipe[0], errPipe[0], result.out, result.err);
    if (feeder.joinable())
        feeder.join();
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string stripEscapes(const std::string& text) {
    return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), "");
}

} // namespace brindle::test
