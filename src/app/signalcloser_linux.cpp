#include "signalcloser.h"

#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// Every signal that ends a session by default and that a user, a session
// manager or a script sends to end the program: each closes and saves as
// SIGTERM does, instead of ending the program with the changes unsaved.
constexpr int closingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM};
struct sigaction previousActions[std::size(closingSignals)];
bool previousKnown[std::size(closingSignals)] = {};

// Only a write is safe inside a signal handler; the rest happens in the
// event loop when the notifier sees the byte.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

SignalCloser::SignalCloser(QWidget *window)
    : QObject(window), m_window(window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    // Both ends: the handler must never block, and closeWindow drains the
    // read end until it is empty.
    ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalCloser::closeWindow);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(closingSignals); ++i) {
        const int number = closingSignals[i];
        previousKnown[i] = ::sigaction(number, nullptr, &previousActions[i]) == 0;
        // Started with nohup: the terminal's hangup was meant to pass the
        // program by.
        if (number == SIGHUP && previousKnown[i] && previousActions[i].sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
    // A reader that went away (stderr into a closed pipe) is no reason to
    // end the program in the middle of a save; the write just fails.
    ::signal(SIGPIPE, SIG_IGN);
}

SignalCloser::~SignalCloser()
{
    for (size_t i = 0; i < std::size(closingSignals); ++i) {
        if (previousKnown[i])
            ::sigaction(closingSignals[i], &previousActions[i], nullptr);
        else
            ::signal(closingSignals[i], SIG_DFL);
    }
    // No handler writes to the pair any more.
    delete m_notifier;
    for (int &end : signalPipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void SignalCloser::closeWindow()
{
    char bytes[16];
    while (::read(signalPipe[1], bytes, sizeof bytes) > 0) {
    }
    closeWithoutAsking();
}
