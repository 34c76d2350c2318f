// Starts a program, waits for its window to be mapped, then closes it the
// way a window manager's close button does (a WM_DELETE_WINDOW message) and
// waits for the program to end. Prints, in milliseconds from the start:
//   map=  the window of the given title is mapped
//   ready= the program answers a _NET_WM_PING, so its event loop has caught up
//   close= from the WM_DELETE_WINDOW message until the process has ended
// and the peak resident memory of the program in KiB (maxrss=).
//
// usage: bench_xrun [-s SETTLE_MS] [-t TIMEOUT_S] TITLE PROGRAM [ARGS...]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

std::string windowTitle(Display *display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success && data && type == utf8) {
        title.assign(reinterpret_cast<char *>(data), count);
    }
    if (data)
        XFree(data);
    if (title.empty()) {
        char *name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// The process that says it owns window, or 0 when it does not say.
long windowPid(Display *display, Window window)
{
    const Atom netPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, netPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success && data && type == XA_CARDINAL && format == 32 && count == 1) {
        pid = *reinterpret_cast<long *>(data);
    }
    if (data)
        XFree(data);
    return pid;
}

// Waits for the next event until deadline (ms); false on time-out.
bool nextEvent(Display *display, XEvent *event, double deadline)
{
    while (!XPending(display)) {
        const double left = deadline - nowMs();
        if (left <= 0)
            return false;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        timeval tv{long(left / 1000), long(std::fmod(left, 1000.0) * 1000)};
        if (select(ConnectionNumber(display) + 1, &fds, nullptr, nullptr, &tv) < 0 && errno != EINTR)
            return false;
    }
    XNextEvent(display, event);
    return true;
}

bool childEnded(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, WNOHANG) == child;
}

void sendProtocol(Display *display, Window window, Atom protocol, long extra)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(protocol);
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = extra;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

int usage()
{
    std::fprintf(stderr, "usage: bench_xrun [-s SETTLE_MS] [-t TIMEOUT_S] TITLE PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int settleMs = 300;
    int timeoutS = 60;
    int opt = 0;
    while ((opt = getopt(argc, argv, "+s:t:")) != -1) {
        if (opt == 's')
            settleMs = std::atoi(optarg);
        else if (opt == 't')
            timeoutS = std::atoi(optarg);
        else
            return usage();
    }
    if (argc - optind < 2)
        return usage();
    const std::string title = argv[optind];
    char **command = argv + optind + 1;

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_xrun: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // Top-level windows are the root's children when no window manager runs:
    // their MapNotify comes to the root, and a client answers a ping with a
    // message to the root for its structure listeners.
    XSelectInput(display, root, SubstructureNotifyMask | StructureNotifyMask);
    XSync(display, False);

    const double start = nowMs();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("bench_xrun: fork");
        return 1;
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(command[0], command);
        std::perror("bench_xrun: exec");
        _exit(127);
    }

    const double deadline = start + timeoutS * 1000.0;
    Window window = None;
    double mapped = 0;
    XEvent event;
    while (window == None) {
        if (childEnded(child) || !nextEvent(display, &event, std::min(deadline, nowMs() + 50))) {
            if (childEnded(child) || nowMs() >= deadline) {
                std::fprintf(stderr, "bench_xrun: no window titled \"%s\"\n", title.c_str());
                kill(child, SIGKILL);
                return 1;
            }
            continue;
        }
        // Another program on the same display may show the same title.
        if (event.type == MapNotify && windowTitle(display, event.xmap.window) == title) {
            const long owner = windowPid(display, event.xmap.window);
            if (owner != 0 && owner != long(child))
                continue;
            mapped = nowMs();
            window = event.xmap.window;
        }
    }

    // Sent only to a client that takes it, as a window manager does.
    Atom *protocols = nullptr;
    int protocolCount = 0;
    bool takesDelete = false;
    bool takesPing = false;
    if (XGetWMProtocols(display, window, &protocols, &protocolCount)) {
        for (int i = 0; i < protocolCount; ++i) {
            takesDelete = takesDelete || protocols[i] == deleteWindow;
            takesPing = takesPing || protocols[i] == ping;
        }
        XFree(protocols);
    }
    if (!takesDelete) {
        std::fprintf(stderr, "bench_xrun: the window does not take WM_DELETE_WINDOW\n");
        kill(child, SIGKILL);
        return 1;
    }

    double ready = 0;
    if (takesPing) {
        sendProtocol(display, window, ping, long(window));
        while (ready == 0 && nextEvent(display, &event, deadline)) {
            if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == ping
                && Window(event.xclient.data.l[2]) == window) {
                ready = nowMs();
            }
        }
    }

    // Give the program time to settle, so the close is timed on its own.
    usleep(useconds_t(settleMs) * 1000);

    const double closing = nowMs();
    sendProtocol(display, window, deleteWindow, 0);
    int status = 0;
    rusage usage{};
    pid_t ended = 0;
    while ((ended = wait4(child, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    const double end = nowMs();
    XCloseDisplay(display);
    if (ended != child) {
        std::perror("bench_xrun: wait4");
        return 1;
    }

    std::printf("map=%.2f ready=%.2f close=%.2f maxrss=%ld exit=%d\n", mapped - start,
                ready > 0 ? ready - start : -1.0, end - closing, usage.ru_maxrss,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
