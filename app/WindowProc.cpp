// The window procedure: projection and viewport on resize, the loading text and scene set-up
// on the first paint and frames on later ones, the one-line text entry, the left-button drag.
#include "app/WindowProc.h"

#include <cmath>

#include <GL/gl.h>

#include "app/Launch.h"
#include "math/Camera.h"
#include "scene/FurScene.h"
#include "window/FrameClock.h"
#include "window/RenderContext.h"

namespace {

// The window procedure's whole state with its start values: the names of the header refer
// into it, and ResetWindowProcState puts it back as the program starts.
struct WindowProcState {
    bool sceneReady = false;
    bool entryLineOpen = false;
    std::string inputLine;
    bool dragActive = false;
    int dragLastX = 0;
    int dragLastY = 0;
    bool cameraKeysEnabled = true;
    bool quitRequested = false;
};
WindowProcState windowProcState;

}  // namespace

bool& SceneReady = windowProcState.sceneReady;
bool& EntryLineOpen = windowProcState.entryLineOpen;
std::string& InputLine = windowProcState.inputLine;
bool& DragActive = windowProcState.dragActive;
int& DragLastX = windowProcState.dragLastX;
int& DragLastY = windowProcState.dragLastY;
bool& CameraKeysEnabled = windowProcState.cameraKeysEnabled;
bool& QuitRequested = windowProcState.quitRequested;

void ResetWindowProcState() { windowProcState = {}; }

namespace {

constexpr float Pi = 3.1415927f;
constexpr float NearPlane = 0.1f;
constexpr float FarPlane = 250.0f;

// A minimised window reports 0 x 0: the aspect is then not a number and the projection
// meaningless until the next resize, but nothing here faults on it.
void Resize(LPARAM lParam)
{
    const unsigned width = LowWord(std::uintptr_t(lParam));
    const unsigned height = HighWord(std::uintptr_t(lParam));
    const float aspect = float(width) / float(height);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (width > height) {
        SetPerspective(45.0f, aspect, NearPlane, FarPlane);
    } else {
        // Taller than wide: hold the horizontal field of view at 45 degrees instead.
        const double t = std::tan(22.5 * double(Pi) / 180.0);
        const float half = float(std::atan(t / double(aspect)) * (180.0 / double(Pi)));
        SetPerspective(2.0f * half, aspect, NearPlane, FarPlane);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    ClientWidth = int(width);
    ClientHeight = int(height);
}

// A frame drawn by a paint message: outside the frame clock, which times the loop's frames
// alone, but one of a run's frames, so timed the same way for its report.
void PaintFrame()
{
    const std::uint32_t t0 = GetTickCount();
    if (RunOptions.frames > 0)
        LaunchFrameStarts();
    SceneRender();
    if (RunOptions.frames > 0)
        LaunchFrameTimed(TickDifference(t0, GetTickCount()));
}

void Paint(HWND window)
{
    if (SceneReady) {
        PaintFrame();  // draws the picture while a modal loop holds the main loop
        return;
    }
    DrawLoadingText(window, WindowDC, "Loading...");
    if (SceneInit()) {
        SceneReady = true;
        LaunchSceneReady();
        PaintFrame();
    } else {
        MessageBox(window, "Es ist leider was schiefgelaufen", "ARGH!!!");
        QuitRequested = true;
    }
}

void SetEntryLineOpen(bool open)
{
    EntryLineOpen = open;
    CameraKeysEnabled = !open;
}

// The characters the Enter, Esc and Backspace keys send with WM_CHAR. They have the values of
// the key codes VK_RETURN, VK_ESCAPE and VK_BACK, but a character message carries characters.
constexpr unsigned CarriageReturn = '\r';
constexpr unsigned Escape = 0x1B;
constexpr unsigned Backspace = '\b';

void Character(WPARAM wParam)
{
    const unsigned code = LowWord(wParam);
    switch (code) {
    case CarriageReturn:
        if (EntryLineOpen) {
            SetEntryLineOpen(false);  // the text stays, but nothing is done with it
        } else {
            SetEntryLineOpen(true);
            InputLine.clear();
        }
        break;
    case Escape:
        if (EntryLineOpen) {
            SetEntryLineOpen(false);
            InputLine.clear();
        }
        break;
    case Backspace:
        if (EntryLineOpen && !InputLine.empty())
            InputLine.pop_back();
        break;
    default:
        if (EntryLineOpen)
            InputLine.push_back(char(wParam & 0xFF));
        break;
    }
}

// A drag across the whole client width or height turns the view a full circle.
void Drag(HWND window, LPARAM lParam)
{
    if (!DragActive)
        return;
    const int x = SignedLowWord(std::uintptr_t(lParam));
    const int y = SignedHighWord(std::uintptr_t(lParam));
    const int dx = x - DragLastX;
    const int dy = y - DragLastY;
    int width = 0, height = 0;
    GetClientSize(window, &width, &height);
    const float angleY = float(double(2.0f * Pi) * dx / width);
    const float angleX = float(double(2.0f * Pi) * dy / height);
    CameraRotateY(angleY);
    CameraRotateX(angleX);
    DragLastX = x;
    DragLastY = y;
}

}  // namespace

LRESULT MainWindowProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_SIZE: Resize(lParam); return 0;
    case WM_PAINT: Paint(window); return 0;
    case WM_CHAR: Character(wParam); return 0;
    case WM_MOUSEMOVE: Drag(window, lParam); return 0;
    case WM_LBUTTONDOWN:
        DragActive = true;
        DragLastX = SignedLowWord(std::uintptr_t(lParam));
        DragLastY = SignedHighWord(std::uintptr_t(lParam));
        return 0;
    case WM_LBUTTONUP: DragActive = false; return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
