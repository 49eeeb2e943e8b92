// SDL's message box under X11 runs in a child process that SDL forks and waits for. Left
// alone, that child ignores SIGTERM and outlives the demo, even a SIGKILL of it, and a signal
// sent to the demo cannot end the wait. Around the box, this file makes the child die with the
// demo (PR_SET_PDEATHSIG) and take SIGTERM and SIGINT as it should, and turns either signal
// sent to the demo into the end of the child, which SDL sees as a closed box.
#include <atomic>
#include <csignal>
#include <new>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/PlatformInternal.h"

namespace {

// Shared between the demo and the box's child: the child writes its pid, a signal to the demo
// marks the box ended. A page of its own, so that both processes see the same bytes after the
// fork.
struct BoxShare {
    std::atomic<pid_t> child;
    std::atomic<int> ended;
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "used from a signal handler");

BoxShare* share = nullptr;
volatile sig_atomic_t boxShowing = 0;
pid_t boxOwner = 0;
struct sigaction previousTerm, previousInt;

// In every child forked while a box is being shown (the box's own): die with the demo, take
// the two signals by default, and do not start a box that has already been ended.
void InForkedChild()
{
    if (!boxShowing || !share)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != boxOwner)
        _exit(1);  // the demo ended before the line above took effect
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    share->child.store(getpid());
    if (share->ended.load())
        _exit(1);
}

void EndBox(int signalNumber)
{
    share->ended.store(1);
    const pid_t child = share->child.load();
    if (child > 0)
        kill(child, SIGKILL);
    // The handler that was there before (SDL's, which queues a quit) still hears of it.
    const struct sigaction& previous = signalNumber == SIGTERM ? previousTerm : previousInt;
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL &&
        previous.sa_handler != SIG_IGN && previous.sa_handler)
        previous.sa_handler(signalNumber);
}

bool PrepareOnce()
{
    static bool prepared = false;
    if (prepared)
        return share != nullptr;
    prepared = true;
    void* page =
        mmap(nullptr, sizeof(BoxShare), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return false;
    share = new (page) BoxShare{};
    pthread_atfork(nullptr, nullptr, InForkedChild);
    return true;
}

}  // namespace

void ShowMessageBoxEndedBySignals(const char* caption, const char* text, SDL_Window* parent)
{
    if (!PrepareOnce()) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, parent);
        return;
    }
    share->child.store(0);
    share->ended.store(0);
    boxOwner = getpid();
    struct sigaction ending = {};
    ending.sa_handler = EndBox;
    sigemptyset(&ending.sa_mask);
    ending.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &ending, &previousTerm);
    sigaction(SIGINT, &ending, &previousInt);
    boxShowing = 1;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, parent);
    boxShowing = 0;
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    share->child.store(0);
}
