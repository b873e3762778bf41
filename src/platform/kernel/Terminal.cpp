/*
 * Reads one line typed at the controlling terminal with echo turned off. It writes the prompt,
 * saves the terminal modes, clears ECHO, reads bytes one at a time up to the newline, and then
 * puts the saved modes back before returning.
 */
#include "Terminal.h"

#include "ErrnoStatus.h"
#include "FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

status_t ReadSecretLine(const char* prompt, std::string* line)
{
    line->clear();
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return B_ENTRY_NOT_FOUND;
    FileDescriptor terminal(fd);
    if (write(fd, prompt, strlen(prompt)) < 0)
        return StatusFromErrno(errno);
    termios saved{};
    const bool haveModes = tcgetattr(fd, &saved) == 0;
    if (haveModes) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        // ECHONL still echoes the newline, so the cursor moves on after Enter. TCSAFLUSH drops any
        // input typed before the prompt appeared.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    status_t status = B_OK;
    while (true) {
        char c = 0;
        const ssize_t count = read(fd, &c, 1);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // End of file or a read error ends the line. It still counts as read when something
            // was typed before it.
            status = line->empty() ? B_IO_ERROR : B_OK;
            break;
        }
        if (c == '\n')
            break;
        *line += c;
    }
    if (haveModes)
        tcsetattr(fd, TCSAFLUSH, &saved);
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return status;
}
