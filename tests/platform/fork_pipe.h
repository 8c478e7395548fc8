#pragma once

#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace tevlo::testing {

// Lets a test start forked children together and hear from them. A child that
// waits for end of file on it is also released when the parent's test fails
// early, since the parent's end closes with the object.
class ForkPipe {
public:
    ForkPipe() {
        int fds[2];
        if (pipe(fds) != 0) {
            throw std::runtime_error("pipe failed");
        }
        read_end_ = fds[0];
        write_end_ = fds[1];
    }
    ~ForkPipe() {
        close_read();
        close_write();
    }
    ForkPipe(const ForkPipe&) = delete;
    ForkPipe& operator=(const ForkPipe&) = delete;

    int read_end() const { return read_end_; }
    int write_end() const { return write_end_; }
    void close_read() { close_end(read_end_); }
    void close_write() { close_end(write_end_); }

    // Blocks until one byte or end of file arrives; end of file gives '\0'.
    char read_byte() const {
        char byte = 0;
        return ::read(read_end_, &byte, 1) == 1 ? byte : '\0';
    }
    void write_byte(char byte) const {
        if (::write(write_end_, &byte, 1) != 1) {
            throw std::runtime_error("pipe write failed");
        }
    }

private:
    static void close_end(int& fd) {
        if (fd >= 0) {
            ::close(std::exchange(fd, -1));
        }
    }

    int read_end_ = -1;
    int write_end_ = -1;
};

}  // namespace tevlo::testing
