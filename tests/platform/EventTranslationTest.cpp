// The platform layer's translation of SDL events into window messages, its queue and its
// default handling, checked without a display.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

// Builds SDL events by hand, runs them through TranslateSdlEvent and compares the message numbers
// and packed parameters that come out. The pointer cases add a step in front: ReportedPointerOf
// reads the position out of a wrapped X event, and WithReportedPointer applies it to the SDL event
// before translation. The later tests leave translation and drive state that outlives a single
// call: held keys, the message queue and the tick source. Each of them releases, drains or resets
// that state before it ends, so the tests do not depend on their order.
#define FUR_PLATFORM_INTERNAL 1
#include "platform/PlatformInternal.h"

#include <SDL_syswm.h>  // after the project's headers: Xlib's macros must not reach them

namespace {

// The width and height are the client area the translation works with. By default the last pixel
// inside is (399, 299), which the mouse test relies on. The window is null, so these tests say
// nothing about the message's target.
std::vector<MSG> Translate(const SDL_Event& event, int width = 400, int height = 300)
{
    std::vector<MSG> out;
    TranslateSdlEvent(event, nullptr, width, height, out);
    return out;
}

// strncpy stops one byte short of the array and the event starts zeroed, so the text is terminated
// even when it fills the array.
SDL_Event TextEvent(const char* utf8)
{
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

SDL_Event KeyEvent(SDL_Keycode key)
{
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

// The event's own size fields stay zero, so a size seen in a message can only come from the width
// and height given to Translate.
SDL_Event WindowEvent(Uint8 which)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = which;
    return event;
}

// Press and release share SDL's button member, so the type alone tells them apart.
SDL_Event ButtonEvent(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event event = {};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

}  // namespace

TEST(EventTranslation, TextBecomesOneCharacterMessagePerCodePoint)
{
    // Counts are per code point, not per byte: C3 A4 is two bytes but decodes to (3 << 6) + 0x24 =
    // 0xE4, one message. The x after the four-byte sequence shows that decoding resumes at the
    // right byte.
    struct Case {
        const char* utf8;
        std::vector<WPARAM> codes;
    } cases[] = {
        {"a", {'a'}},
        {"%s%n", {'%', 's', '%', 'n'}},
        {"\xC3\xA4", {0xE4}},               // a-umlaut is Latin-1
        {"\xE2\x82\xAC", {'?'}},            // the euro sign is not
        {"\xF0\x9F\x98\x80x", {'?', 'x'}},  // nor is anything outside the BMP
    };
    for (const Case& c : cases) {
        const std::vector<MSG> out = Translate(TextEvent(c.utf8));
        // The sizes must match before the loop below indexes both vectors.
        ASSERT_EQ(out.size(), c.codes.size()) << c.utf8;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].message, WM_CHAR);
            EXPECT_EQ(out[i].wParam, c.codes[i]) << c.utf8 << " at " << i;
        }
    }
}

TEST(EventTranslation, EditingKeysBecomeTheirControlCharacters)
{
    const struct {
        SDL_Keycode key;
        WPARAM code;
    } cases[] = {{SDLK_RETURN, 13},
                 {SDLK_KP_ENTER, 13},
                 {SDLK_ESCAPE, 27},
                 {SDLK_BACKSPACE, 8},
                 {SDLK_TAB, 9}};
    for (const auto& c : cases) {
        const std::vector<MSG> out = Translate(KeyEvent(c.key));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, WM_CHAR);
        EXPECT_EQ(out[0].wParam, c.code);
    }
    // SDL reports a typed letter as a text event too, so a character message from the key press
    // would enter it twice.
    EXPECT_TRUE(Translate(KeyEvent(SDLK_a)).empty())
        << "letters arrive as text, not as key presses";
}

TEST(EventTranslation, WindowEvents)
{
    std::vector<MSG> out = Translate(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), 640, 480);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_SIZE);
    EXPECT_EQ(LowWord(std::uintptr_t(out[0].lParam)), 640u);
    EXPECT_EQ(HighWord(std::uintptr_t(out[0].lParam)), 480u);

    // 640 by 480 is still passed in, so the zero below shows that minimising overrides the client
    // size.
    out = Translate(WindowEvent(SDL_WINDOWEVENT_MINIMIZED), 640, 480);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_SIZE);
    EXPECT_EQ(out[0].lParam, 0) << "a minimised window has an empty client area";

    out = Translate(WindowEvent(SDL_WINDOWEVENT_EXPOSED));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_PAINT);

    out = Translate(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_CLOSE);

    SDL_Event quit = {};
    quit.type = SDL_QUIT;  // what SIGTERM becomes
    out = Translate(quit);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_CLOSE);
}

TEST(EventTranslation, MouseInsideTheClientAreaOnlyAsThereIsNoCapture)
{
    std::vector<MSG> out = Translate(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(SignedLowWord(std::uintptr_t(out[0].lParam)), 10);
    EXPECT_EQ(SignedHighWord(std::uintptr_t(out[0].lParam)), 20);

    out = Translate(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_RBUTTONDOWN);

    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 399;
    motion.motion.y = 299;
    out = Translate(motion);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_MOUSEMOVE);
    // Only x moves, from the last column to one past it; y stays inside, so the column alone
    // causes the rejection.
    motion.motion.x = 400;
    EXPECT_TRUE(Translate(motion).empty());
}

// While the left button is held, X's implicit grab sends the window the pointer's motion and
// the release from outside it, and SDL moves their positions onto the window's edge: with a
// client area 480 wide, a release at x = 540 reaches the program as an SDL release at 479,
// preceded by the X event at 540. The X event's position decides.
TEST(EventTranslation, PointerEventsOutsideTheClientAreaAreNotSeenThoughSdlClampsThem)
{
    struct Case {
        Uint32 sdlType;
        int sdlX;       // SDL's position, clamped to 0 .. 479
        int xType;      // the X event SDL made it from
        int reportedX;  // the position the X server reported
        bool seen;
        const char* what;
    } cases[] = {
        {SDL_MOUSEMOTION, 479, MotionNotify, 540, false, "a move outside, on the right"},
        {SDL_MOUSEMOTION, 0, MotionNotify, -12, false, "a move outside, on the left"},
        {SDL_MOUSEBUTTONUP, 479, ButtonRelease, 540, false, "a release outside"},
        {SDL_MOUSEMOTION, 479, MotionNotify, 479, true, "a move onto the last column"},
        {SDL_MOUSEBUTTONUP, 479, ButtonRelease, 479, true, "a release on the last column"},
        {SDL_MOUSEMOTION, 200, EnterNotify, 200, true, "the move that comes back in"},
    };
    for (const Case& c : cases) {
        // The SDL event below stores only a pointer to this message, so it has to live until
        // ReportedPointerOf has read it.
        SDL_SysWMmsg message = {};
        message.subsystem = SDL_SYSWM_X11;
        XEvent& x = message.msg.x11.event;
        x.type = c.xType;
        // XEvent is a union whose position sits in a different member for each event type, so the
        // member filled must match the type set above.
        if (c.xType == MotionNotify) {
            x.xmotion.x = c.reportedX;
            x.xmotion.y = 100;
        } else if (c.xType == ButtonRelease) {
            x.xbutton.x = c.reportedX;
            x.xbutton.y = 100;
        } else {
            x.xcrossing.x = c.reportedX;
            x.xcrossing.y = 100;
        }
        SDL_Event fromX = {};
        fromX.type = SDL_SYSWMEVENT;
        fromX.syswm.msg = &message;
        const ReportedPointer reported = ReportedPointerOf(fromX);
        ASSERT_TRUE(reported.known) << c.what;

        SDL_Event sdl = c.sdlType == SDL_MOUSEMOTION
                            ? SDL_Event{}
                            : ButtonEvent(c.sdlType, SDL_BUTTON_LEFT, c.sdlX, 100);
        if (c.sdlType == SDL_MOUSEMOTION) {
            sdl.type = SDL_MOUSEMOTION;
            sdl.motion.x = c.sdlX;
            sdl.motion.y = 100;
        }
        // This is the control: untouched, the clamped position yields a message. An empty result
        // in the next step is therefore due to the reported position, as with 540 in a width of
        // 480.
        EXPECT_FALSE(Translate(sdl, 480, 360).empty())
            << c.what << ": SDL's own position is inside";
        const std::vector<MSG> out = Translate(WithReportedPointer(sdl, reported), 480, 360);
        EXPECT_EQ(out.size(), c.seen ? 1u : 0u) << c.what;
        if (c.seen && !out.empty()) {
            EXPECT_EQ(SignedLowWord(std::uintptr_t(out[0].lParam)), c.reportedX) << c.what;
        }
    }

    // Events without a pointer position report none, and then SDL's position stands.
    SDL_SysWMmsg other = {};
    other.subsystem = SDL_SYSWM_X11;
    other.msg.x11.event.type = PropertyNotify;
    SDL_Event fromX = {};
    fromX.type = SDL_SYSWMEVENT;
    fromX.syswm.msg = &other;
    EXPECT_FALSE(ReportedPointerOf(fromX).known);
    // With no known position the release keeps (479, 9), which lies inside 480 by 360, so one
    // message still comes out.
    EXPECT_EQ(Translate(WithReportedPointer(ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 479, 9),
                                            ReportedPointerOf(fromX)),
                        480, 360)
                  .size(),
              1u);
}

TEST(Packing, SignedPointerCoordinates)
{
    // Each coordinate takes 16 bits. -5 is stored as 0xFFFB and must be sign-extended on reading;
    // as an unsigned word it would be 65531. The second argument is 4464, which fits a signed word
    // unchanged.
    const LPARAM packed = MakeLParam(-5, 70000 - 65536);
    EXPECT_EQ(SignedLowWord(std::uintptr_t(packed)), -5);
    EXPECT_EQ(SignedHighWord(std::uintptr_t(packed)), 4464);
    EXPECT_EQ(LowWord(std::uintptr_t(MakeLParam(1280, 1005))), 1280u);
    EXPECT_EQ(HighWord(std::uintptr_t(MakeLParam(1280, 1005))), 1005u);
}

TEST(VirtualKeys, LettersDigitsAndNamedKeys)
{
    // Virtual keys use capital letter codes and SDL uses lower-case ones, so 'A' (65) has to
    // become 97, while digits keep their value.
    EXPECT_EQ(KeycodeForVirtualKey('A'), SDLK_a);
    EXPECT_EQ(KeycodeForVirtualKey('Y'), SDLK_y);
    EXPECT_EQ(KeycodeForVirtualKey('1'), SDLK_1);
    EXPECT_EQ(KeycodeForVirtualKey(VK_PRIOR), SDLK_PAGEUP);
    EXPECT_EQ(KeycodeForVirtualKey(VK_NEXT), SDLK_PAGEDOWN);
    EXPECT_EQ(KeycodeForVirtualKey(VK_LEFT), SDLK_LEFT);
    // Passing the number straight through would give 127, SDL's code for Delete; an unmapped key
    // must give the unknown code instead.
    EXPECT_EQ(KeycodeForVirtualKey(0x7F), SDLK_UNKNOWN);
}

TEST(VirtualKeys, HeldKeysOfTheTestSeam)
{
    EXPECT_FALSE(AsyncKeyDown('Q'));
    PlatformHoldKey('Q', true);
    EXPECT_TRUE(AsyncKeyDown('Q'));
    EXPECT_FALSE(AsyncKeyDown('W'));
    // Clears the held keys for whatever test runs next, as well as checking the release.
    PlatformReleaseAllKeys();
    EXPECT_FALSE(AsyncKeyDown('Q'));
}

namespace {

std::vector<unsigned> seen;

// The message is recorded before the default handling runs, so a WM_DESTROY raised while WM_CLOSE
// is being handled is listed after it.
LRESULT RecordingProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam)
{
    seen.push_back(message);
    if (message == WM_DESTROY)
        PostQuitMessage(7);
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

TEST(MessageQueue, FirstInFirstOutAndTheCloseOfTheDefaultHandling)
{
    // The queued messages point at this local window, so the loop below has to empty the queue
    // before the test returns.
    PlatformWindow window;
    window.proc = RecordingProc;
    seen.clear();
    PostMessage(&window, WM_CHAR, 'x', 0);
    PostMessage(&window, WM_CLOSE, 0, 0);
    PostMessage(&window, WM_CHAR, 'y', 0);

    MSG msg;
    std::vector<unsigned> taken;
    // The loop ends on an empty queue, not on WM_QUIT. The quit is posted while WM_CLOSE is
    // dispatched, when the second WM_CHAR is already waiting, so it comes out last. That WM_CHAR
    // is still taken from the queue but no longer reaches the procedure.
    while (PeekMessage(&msg)) {
        taken.push_back(msg.message);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(taken, (std::vector<unsigned>{WM_CHAR, WM_CLOSE, WM_CHAR, WM_QUIT}));
    EXPECT_EQ(seen, (std::vector<unsigned>{WM_CHAR, WM_CLOSE, WM_DESTROY}))
        << "closing destroys the window; nothing reaches it afterwards";
    EXPECT_TRUE(window.destroyed);
    EXPECT_FALSE(PeekMessage(&msg)) << "an empty queue never waits";
}

TEST(TickCounter, TestSourceReplacesTheRealCounter)
{
    // The value is 16 below the 32-bit wrap and has the top bit set, so it also shows that the
    // count comes back unsigned and whole.
    PlatformSetTickSource([]() -> std::uint32_t { return 0xFFFFFFF0u; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // A null source brings the real counter back, which later tests in the same process need.
    PlatformSetTickSource(nullptr);
    EXPECT_NE(GetTickCount(), 0xFFFFFFF0u);
}
