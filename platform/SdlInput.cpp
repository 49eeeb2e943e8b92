// Held-key state by virtual-key code and the millisecond tick counter. A letter key is found
// by the letter printed on it: the code goes through the current keyboard layout.
#include "platform/PlatformInternal.h"

namespace {

// Answers which keys are held and what the tick count is, with the test overrides in platformState
// consulted before SDL. A key goes from virtual-key code to keycode to scancode, which indexes
// SDL's key array. SDL updates that array as events are pumped, so polling keys without taking
// messages sees old state.
struct KeyMapping {
    int virtualKey;
    SDL_Keycode keycode;
};

constexpr KeyMapping namedKeys[] = {
    {VK_BACK, SDLK_BACKSPACE}, {VK_TAB, SDLK_TAB},      {VK_RETURN, SDLK_RETURN},
    {VK_ESCAPE, SDLK_ESCAPE},  {VK_PRIOR, SDLK_PAGEUP}, {VK_NEXT, SDLK_PAGEDOWN},
    {VK_LEFT, SDLK_LEFT},      {VK_UP, SDLK_UP},        {VK_RIGHT, SDLK_RIGHT},
    {VK_DOWN, SDLK_DOWN},      {0x20, SDLK_SPACE},
};

}  // namespace

SDL_Keycode KeycodeForVirtualKey(int virtualKey)
{
    // SDL names letter keys by their lower-case character, so 'C' becomes 'a' + 2, which is 'c'.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return SDL_Keycode('a' + (virtualKey - 'A'));
    if (virtualKey >= '0' && virtualKey <= '9')
        return SDL_Keycode(virtualKey);
    for (const KeyMapping& key : namedKeys)
        if (key.virtualKey == virtualKey)
            return key.keycode;
    return SDLK_UNKNOWN;
}

bool AsyncKeyDown(int virtualKey)
{
    // The range check comes first because the bitset's index operator does not check bounds.
    if (virtualKey >= 0 && virtualKey < 256 && platformState.keysHeldByTest[virtualKey])
        return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // Scancode 0 means the layout has no such key, so it counts as up.
    auto down = [&](SDL_Scancode code) { return code > 0 && code < count && state[code]; };
    if (virtualKey == VK_SHIFT)
        return down(SDL_SCANCODE_LSHIFT) || down(SDL_SCANCODE_RSHIFT);
    const SDL_Keycode keycode = KeycodeForVirtualKey(virtualKey);
    if (keycode == SDLK_UNKNOWN)
        return false;
    return down(SDL_GetScancodeFromKey(keycode));
}

void PlatformHoldKey(int virtualKey, bool held)
{
    if (virtualKey >= 0 && virtualKey < 256)
        platformState.keysHeldByTest[virtualKey] = held;
}

void PlatformReleaseAllKeys() { platformState.keysHeldByTest.reset(); }

void PlatformSetTickSource(TickSourceFn source) { platformState.tickSource = source; }

std::uint32_t GetTickCount()
{
    if (platformState.tickSource)
        return platformState.tickSource();
    // Wraps after about 49.7 days; unsigned subtraction still gives the elapsed time, as 5 -
    // 0xFFFFFFFB is 10.
    return std::uint32_t(SDL_GetTicks());
}
