// How far a look's frame is from its ideal, and how much it shimmers. The real demo renders a
// look (any command-line options) at 640 x 360 and its ideal, the same options and bend with
// 512 shells and no fins, multisampling or soft edges, at 2560 x 1440; the ideal, averaged over
// each 4 x 4 block, is the reference. A figure is the mean level difference (0 to 255, over the
// three channels of every pixel outside the overlay's text corners, whose text has the same
// pixel size in every frame). Shimmer is how much the frame changes when the eye moves a
// quarter of a pixel sideways, against how much the ideal changes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/DemoSession.h"

constexpr int MeasureWidth = 640;
constexpr int MeasureHeight = 360;

// What the ideal frame adds to a look: the options that switch off each of its parts.
std::vector<std::string> IdealOptions(std::vector<std::string> look);

// A picture larger than the frame by a whole factor, averaged over blocks of that factor
// squared down to the frame's size: three unrounded levels a pixel.
std::vector<double> ReduceToFrame(const Picture& large);

// Mean level difference of a frame-sized picture to a reduced one, outside the text corners.
double MeanDifference(const Picture& frame, const std::vector<double>& reference,
                      const OverlayFont& font);
// The same between two reduced pictures.
double MeanDifference(const std::vector<double>& a, const std::vector<double>& b,
                      const OverlayFont& font);

// Pixels of two equally sized pictures that differ in any channel, the frame-rate line at the
// bottom left out.
long DifferingPixels(const Picture& a, const Picture& b);

// An eye pose in the numbers --view takes, as "X,Y,Z,YAW,PITCH".
struct EyePose {
    double x, y, z, yaw, pitch;
    std::string Text() const;
};
// The start pose (the one SceneInit sets) in those numbers.
EyePose StartPose();

struct ShimmerFigures {
    double frame = 0;  // mean change of the look's frame
    double ideal = 0;  // mean change of the reduced ideal frame
    double Ratio() const { return ideal > 0 ? frame / ideal : 0; }
};

class LookMeasure : public DemoTest {
protected:
    LookMeasure();

    // The demo's last frame of `model` at width x height with the options; exit status 0 and
    // an empty standard error are expected unless `errors` takes the latter. A frame asked
    // for again in the same story (the same model, options, size and environment) is not
    // rendered again.
    Picture Render(const std::string& model, const std::vector<std::string>& options, int width,
                   int height, std::string* errors = nullptr);
    // The look's frame and its reference: the given options at 2560 x 1440, reduced.
    double ErrorAgainst(const Picture& frame, const Picture& large);
    // The look's error to its ideal frame.
    double ErrorToIdeal(const std::string& model, const std::vector<std::string>& look);
    // The look's shimmer at the start pose.
    ShimmerFigures Shimmer(const std::string& model, const std::vector<std::string>& look);

    std::vector<std::pair<std::string, std::string>> environment;  // added to the demo's

private:
    int renders = 0;
    std::map<std::string, Picture> rendered;
};
