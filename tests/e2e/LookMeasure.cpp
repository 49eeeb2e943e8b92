/*
 * Measures how far the demo's picture with given look options is from an ideal one, and how much
 * it changes when the eye moves a fraction of a pixel. Render runs the demo and reads its
 * screenshot; pictures drawn larger are averaged down to the measuring size, and the mean
 * difference per colour channel is taken outside the overlay text. The ideal picture replaces the
 * options for shells, fins and antialiasing but keeps the rest of the look. Pictures are kept
 * within one LookMeasure object, so measures that need the same one share a single run.
 */
#include "tests/e2e/LookMeasure.h"

#include "tests/e2e/PngFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int IdealFactor = 4;

// The value lines at the top left (at most 8 lines of at most 48 characters) and the
// frame-rate line at the bottom left.
bool InTextCorner(int x, int y, const OverlayFont& font)
{
    // The bounds are in pixels of the measuring size, so a larger picture has to be reduced before
    // it is masked with them.
    const bool values = x < 48 * font.advance && y < 8 * font.height;
    const bool frameRate = x < 200 && y >= MeasureHeight - 24;
    return values || frameRate;
}

// Options that take a value, and the switches, among those IdealOptions replaces.
bool Replaced(const std::string& option, bool* takesValue)
{
    *takesValue = option == "--shells" || option == "--msaa" || option == "--aa";
    // The first group also makes the caller drop the word after the option; the fin switches stand
    // alone.
    return *takesValue || option == "--fins" || option == "--no-fins";
}

// Mean absolute difference over the channels outside the text. `level` returns a signed
// difference, and the absolute value is taken per channel, so brighter and darker spots cannot
// cancel out.
template <typename Level>
double Difference(const OverlayFont& font, Level level)
{
    double sum = 0;
    long count = 0;
    for (int y = 0; y < MeasureHeight; ++y)
        for (int x = 0; x < MeasureWidth; ++x) {
            if (InTextCorner(x, y, font))
                continue;
            for (int c = 0; c < 3; ++c)
                sum += std::fabs(level(x, y, c));
            count += 3;
        }
    return sum / double(count);
}

}  // namespace

// For example, {"--shells", "16", "--fins", "--wind"} keeps only "--wind" before the ideal
// settings are appended.
std::vector<std::string> IdealOptions(std::vector<std::string> look)
{
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < look.size(); ++i) {
        bool takesValue = false;
        if (Replaced(look[i], &takesValue)) {
            // Steps over the option's value as well, which would otherwise be kept as a stray
            // argument.
            i += takesValue ? 1 : 0;
            continue;
        }
        kept.push_back(look[i]);
    }
    // No antialiasing is asked for because averaging 4 x 4 pixels into one does the smoothing.
    kept.insert(kept.end(), {"--shells", "512", "--no-fins", "--msaa", "1", "--aa", "none"});
    return kept;
}

// Box filter: each result pixel is the mean of a factor x factor block, stored row by row with
// three doubles a pixel. At factor 4, pixel (5, 9) adds to (1, 2), and each sum is divided by 16.
// A picture already at the measuring size has factor 1 and is merely converted.
std::vector<double> ReduceToFrame(const Picture& large)
{
    const int factor = large.width / MeasureWidth;
    std::vector<double> out(std::size_t(MeasureWidth) * MeasureHeight * 3);
    for (int y = 0; y < MeasureHeight * factor; ++y)
        for (int x = 0; x < MeasureWidth * factor; ++x) {
            const Rgb p = large.At(x, y);
            double* o =
                &out[(std::size_t(y / factor) * MeasureWidth + std::size_t(x / factor)) * 3];
            o[0] += p.r;
            o[1] += p.g;
            o[2] += p.b;
        }
    for (double& level : out)
        level /= factor * factor;
    return out;
}

double MeanDifference(const Picture& frame, const std::vector<double>& reference,
                      const OverlayFont& font)
{
    return Difference(font, [&](int x, int y, int c) {
        const Rgb p = frame.At(x, y);
        const double level = c == 0 ? p.r : c == 1 ? p.g : p.b;
        return level -
               reference[(std::size_t(y) * MeasureWidth + std::size_t(x)) * 3 + std::size_t(c)];
    });
}

double MeanDifference(const std::vector<double>& a, const std::vector<double>& b,
                      const OverlayFont& font)
{
    return Difference(font, [&](int x, int y, int c) {
        const std::size_t i = (std::size_t(y) * MeasureWidth + std::size_t(x)) * 3 + std::size_t(c);
        return a[i] - b[i];
    });
}

// Counts pixels where at least one channel differs, by however little. `b` must be at least as
// large as `a`, whose size sets the loops.
long DifferingPixels(const Picture& a, const Picture& b)
{
    long differing = 0;
    for (int y = 0; y < a.height - 24; ++y)  // the frame-rate line left out
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            differing += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return differing;
}

std::string EyePose::Text() const
{
    char text[160];
    std::snprintf(text, sizeof text, "%.5f,%.5f,%.5f,%.5f,%.5f", x, y, z, yaw, pitch);
    return text;
}

EyePose StartPose()
{
    // SceneInit moves the world 10 away, turns it 30 degrees down, then moves it 1 down in
    // the eye's frame: the eye sits 1 above the turned axis, 10 back along it.
    const double pitch = 30.0, r = pitch * 3.14159265358979 / 180.0;
    // At 30 degrees this gives y = 0.86603 and z = 9.5.
    return EyePose{0.0, std::cos(r), 10.0 - std::sin(r), 0.0, pitch};
}

// The screen has to hold the enlarged window of the ideal picture, with some room around it.
LookMeasure::LookMeasure()
{
    screenWidth = MeasureWidth * IdealFactor + 40;
    screenHeight = MeasureHeight * IdealFactor + 60;
}

Picture LookMeasure::Render(const std::string& model, const std::vector<std::string>& options,
                            int width, int height, std::string* errors)
{
    // The key holds whatever changes the picture: model, size, options in their order, and
    // environment.
    std::string key = model + " " + std::to_string(width) + "x" + std::to_string(height);
    for (const std::string& option : options)
        key += " " + option;
    for (const auto& variable : environment)
        key += " " + variable.first + "=" + variable.second;
    // A caller that wants the error output gets a fresh run, since only pictures are kept, and
    // that run is not stored either.
    if (!errors) {
        const auto found = rendered.find(key);
        if (found != rendered.end())
            return found->second;
    }
    // The counter gives each run its own file, so a run that writes nothing cannot pass off an
    // earlier screenshot as its own.
    const std::string shot = temp->File("look-" + std::to_string(++renders) + ".png");
    DemoOptions demoOptions;
    // One frame: wind moves the strands with the frame time, which differs between sizes.
    demoOptions.args = {"--size",       std::to_string(width) + "x" + std::to_string(height),
                        "--model",      model,
                        "--frames",     "1",
                        "--screenshot", shot};
    demoOptions.args.insert(demoOptions.args.end(), options.begin(), options.end());
    demoOptions.env = environment;
    demo = std::make_unique<DemoProcess>(demoOptions, x->Name(), temp->Path());
    const int status = demo->WaitForExit(170);
    // Non-fatal checks, because GoogleTest's ASSERT macros need a function returning void; after a
    // failure the caller still receives a picture, possibly an empty one.
    EXPECT_EQ(status, 0) << demo->StandardError();
    if (errors)
        *errors = demo->StandardError();
    else
        EXPECT_EQ(demo->StandardError(), "") << "the demo complained";
    Picture picture;
    EXPECT_TRUE(ReadPng(shot, &picture)) << "no readable " << shot;
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    if (!errors)
        rendered[key] = picture;
    return picture;
}

double LookMeasure::ErrorAgainst(const Picture& frame, const Picture& large)
{
    // Checked before ReduceToFrame, whose loops rely on these sizes. The 0 returned would read as
    // a perfect match, but the test has already failed by then.
    if (frame.width != MeasureWidth || large.width != MeasureWidth * IdealFactor ||
        large.height != MeasureHeight * IdealFactor) {
        ADD_FAILURE() << "the frames have the wrong sizes";
        return 0;
    }
    return MeanDifference(frame, ReduceToFrame(large), Font());
}

double LookMeasure::ErrorToIdeal(const std::string& model, const std::vector<std::string>& look)
{
    const Picture frame = Render(model, look, MeasureWidth, MeasureHeight);
    const Picture ideal =
        Render(model, IdealOptions(look), MeasureWidth * IdealFactor, MeasureHeight * IdealFactor);
    return ErrorAgainst(frame, ideal);
}

ShimmerFigures LookMeasure::Shimmer(const std::string& model, const std::vector<std::string>& look)
{
    // A quarter of a pixel at the models' distance (the view is 45 degrees high).
    const EyePose a = StartPose();
    // The height seen at distance 10.8 is about 8.947 units, so a quarter pixel is about 2.237 /
    // MeasureHeight; it has to survive the five decimals of EyePose::Text.
    const double pixel = 10.8 * std::tan(45.0 / 2 * 3.14159265358979 / 180.0) * 2 / MeasureHeight;
    EyePose b = a;
    b.x += pixel / 4;
    auto with = [](std::vector<std::string> options, const EyePose& pose) {
        options.insert(options.end(), {"--view", pose.Text()});
        return options;
    };
    const std::vector<std::string> ideal = IdealOptions(look);
    const int w = MeasureWidth * IdealFactor, h = MeasureHeight * IdealFactor;
    ShimmerFigures figures;
    const Picture frameA = Render(model, with(look, a), MeasureWidth, MeasureHeight);
    const Picture frameB = Render(model, with(look, b), MeasureWidth, MeasureHeight);
    figures.frame = MeanDifference(frameA, ReduceToFrame(frameB), Font());
    // The ideal picture changes a little under the same shift too; this figure is the baseline to
    // hold the frame's change against.
    figures.ideal = MeanDifference(ReduceToFrame(Render(model, with(ideal, a), w, h)),
                                   ReduceToFrame(Render(model, with(ideal, b), w, h)), Font());
    return figures;
}
