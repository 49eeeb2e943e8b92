// The comparison of a rendered picture with its golden reference, and the update of the
// references.
#include "tests/e2e/GoldenPicture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/GoldenCases.h"
#include "app/PictureMatch.h"
#include "tests/e2e/PngFile.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TestFiles.h"

namespace {

std::string GoldenDir() { return SourceDir() + "/tests/golden"; }

// The pixels are copied, so the result stays valid on its own, at the cost of one whole picture
// per call.
RgbPicture AsRgb(const Picture& picture)
{
    return RgbPicture{picture.width, picture.height, picture.rgb};
}

// The corner is placed for a height of GoldenHeight, so this holds only for pictures of that
// height; ExpectGoldenPicture asserts the rendered size before it gets here.
bool InCorner(int x, int y) { return InFrameRateCorner(x, y, GoldenHeight); }

// One channel over the limit is enough, and a difference of exactly GoldenChannelLevels still
// counts as equal. The channels are subtracted as int so that the result can be negative before
// abs.
bool Differs(Rgb a, Rgb b)
{
    return std::abs(int(a.r) - int(b.r)) > GoldenChannelLevels ||
           std::abs(int(a.g) - int(b.g)) > GoldenChannelLevels ||
           std::abs(int(a.b) - int(b.b)) > GoldenChannelLevels;
}

// Reference, new picture and their differences side by side: in the third panel a differing
// pixel is magenta over the dimmed reference, the left-out corner is dark grey.
Picture SideBySide(const Picture& reference, const Picture& rendered)
{
    Picture out;
    out.width = 3 * rendered.width;
    out.height = rendered.height;
    // Three panels of three bytes per pixel. For panels 100 pixels wide, out.width is 300 and
    // pixel (1, 2) starts at byte (2 * 300 + 1) * 3 = 1803, the offset that put computes.
    out.rgb.assign(std::size_t(out.width) * std::size_t(out.height) * 3, 0);
    auto put = [&](int x, int y, Rgb p) {
        std::uint8_t* q = &out.rgb[(std::size_t(y) * std::size_t(out.width) + std::size_t(x)) * 3];
        q[0] = p.r;
        q[1] = p.g;
        q[2] = p.b;
    };
    // With unequal sizes the reference is never indexed, since its rows would not line up: the
    // left panel stays black and the third is magenta outside the corner.
    const bool sameSize = reference.width == rendered.width && reference.height == rendered.height;
    for (int y = 0; y < rendered.height; ++y)
        for (int x = 0; x < rendered.width; ++x) {
            const Rgb now = rendered.At(x, y);
            const Rgb was = sameSize ? reference.At(x, y) : Rgb{0, 0, 0};
            put(x, y, was);
            put(rendered.width + x, y, now);
            // A quarter of the brightness, so 200 becomes 50 and the magenta stands out.
            Rgb mark{std::uint8_t(was.r / 4), std::uint8_t(was.g / 4), std::uint8_t(was.b / 4)};
            // Tested before the difference, so the corner is grey even where its pixels differ or
            // the sizes do not match.
            if (InCorner(x, y))
                mark = Rgb{40, 40, 40};
            else if (!sameSize || Differs(was, now))
                mark = Rgb{255, 0, 255};
            put(2 * rendered.width + x, y, mark);
        }
    return out;
}

// The renderer the demo gets on this display, as "GL_RENDERER / GL_VERSION".
std::string RendererOn(const std::string& displayName)
{
    // Has to be set before the context below is created, which is meant to open on this display.
    const ScopedEnvironment display("DISPLAY", displayName);
    std::string renderer = "unknown";
    {
        GlTestContext gl(64, 64);
        if (gl.Ok()) {
            // glGetString may return null, and a std::string must not be built from null, hence
            // the "?" below. The text is copied while the context still exists.
            const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            renderer = std::string(name ? name : "?") + " / " + (version ? version : "?");
        }
    }
    return renderer;
}

}  // namespace

std::vector<std::string> GoldenArguments(const std::string& model, const std::string& screenshot,
                                         int frames)
{
    GoldenCase golden;
    golden.model = model;
    golden.frames = frames;
    return GoldenCaseArguments(golden, GoldenWidth, GoldenHeight, screenshot);
}

// The ASSERT checks leave only this function, so a caller that must stop after a failure has to
// test for it itself.
void ExpectGoldenPicture(const std::string& model, const Picture& rendered,
                         const std::string& displayName, bool mayUpdate)
{
    ASSERT_EQ(rendered.width, GoldenWidth);
    ASSERT_EQ(rendered.height, GoldenHeight);
    const std::string dir = GoldenDir();
    const std::string referencePath = dir + "/" + model + ".png";
    const std::string rendererPath = dir + "/renderer.txt";
    const std::string renderer = RendererOn(displayName);
    std::string madeWith = ReadWholeFile(rendererPath);
    // The update below ends the line with a newline, which would make equal renderer names compare
    // as different.
    while (!madeWith.empty() && madeWith.back() == '\n')
        madeWith.pop_back();

    Picture reference;
    const bool haveReference = ReadPng(referencePath, &reference);
    const bool sameSize =
        haveReference && reference.width == rendered.width && reference.height == rendered.height;
    // Without a reference of the same size every pixel counts as differing, so the limits below
    // judge one number in all cases.
    const long differing =
        sameSize ? CountDifferingPixels(AsRgb(reference), AsRgb(rendered), GoldenChannelLevels)
                 : long(rendered.width) * rendered.height;
    // With a limit of 0 even a change of one level counts, which catches a faint shift over many
    // pixels that differing misses.
    const long touched =
        sameSize ? CountDifferingPixels(AsRgb(reference), AsRgb(rendered), 0) : differing;

    // Stays empty when no pixel changed. Otherwise the picture is written even if the differences
    // turn out to be within the limits.
    std::string diffPath;
    if (touched > 0) {
        const std::string chosenDir = EnvironmentValue("FUR_GOLDEN_DIFF_DIR");
        const std::string diffDir = chosenDir.empty() ? "." : chosenDir;
        diffPath = diffDir + "/golden-diff-" + model + ".png";
        if (!WritePng(diffPath, SideBySide(reference, rendered)))
            diffPath = "(could not be written to " + diffPath + ")";
    }

    // Needs both the caller's consent and the variable. It returns before the checks below, so a
    // first reference can be made where none exists.
    if (mayUpdate && EnvironmentValue("FUR_GOLDEN_UPDATE") == "1") {
        // A failed write returns here, so renderer.txt keeps naming the renderer of the old
        // references.
        ASSERT_TRUE(WritePng(referencePath, rendered)) << "cannot write " << referencePath;
        std::ofstream(rendererPath, std::ios::trunc) << renderer << "\n";
        std::printf("golden: wrote %s (%ld pixels differed from the old reference)\n",
                    referencePath.c_str(), touched);
        if (!diffPath.empty())
            std::printf("golden: side by side (old, new, differences): %s\n", diffPath.c_str());
        return;
    }

    ASSERT_TRUE(haveReference) << "no reference picture " << referencePath
                               << "; make one with scripts/golden.sh --update";
    // Only explains a failure; another renderer does not by itself fail or excuse the comparison.
    std::string rendererNote;
    if (madeWith != renderer)
        rendererNote =
            "\nThe references were made with the renderer '" + madeWith + "', this run has '" +
            renderer +
            "': a different renderer may draw differently. If the new picture is right, run "
            "scripts/golden.sh --update.";
    // The counts are cumulative: a pixel whose largest channel difference is 5 is counted under 0,
    // 1, 2 and 4, but not under 8 and 16.
    std::string spread;  // how far the pixels differ, for judging a failure
    for (int levels : {0, 1, 2, 4, 8, 16})
        spread += " " +
                  std::to_string(
                      sameSize ? CountDifferingPixels(AsRgb(reference), AsRgb(rendered), levels)
                               : differing) +
                  " by more than " + std::to_string(levels) + (levels == 16 ? "." : ",");
    // Both limits must hold: one for clearly different pixels, one for pixels changed at all.
    // EXPECT rather than ASSERT lets the count be recorded after a failure too.
    EXPECT_TRUE(differing <= GoldenAllowedPixels && touched <= GoldenAllowedTouched)
        << model << ": " << touched << " pixels differ from the reference (at most "
        << GoldenAllowedTouched << " may), " << differing << " by more than " << GoldenChannelLevels
        << " levels (at most " << GoldenAllowedPixels << " may). Pixels differing:" << spread
        << "\nSide by side: " << diffPath << rendererNote;
    ::testing::Test::RecordProperty("differingPixels", std::to_string(touched));
}
