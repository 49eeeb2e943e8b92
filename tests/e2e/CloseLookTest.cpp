// The close view's figures with the shared look measure: the plain frame, --look best, and
// --look best with the shell count from the screen, each against its own ideal frame. The
// figures are printed for the README; what they hold is that the screen's shell count brings
// the look nearer its ideal than the plain frame comes to its own on both models, and, with
// every sample shaded in place of the soft edges, within half of it on the terrain. (Soft
// edges read one level of the coverage for the steeper of the slanted view's two directions,
// so up close they blur the strands along the other and stay further from the ideal than the
// shaded samples do.)
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/LookMeasure.h"

class CloseLook : public LookMeasure, public ::testing::WithParamInterface<const char*> {};

TEST_P(CloseLook, ErrorsToTheirIdealFrames)
{
    const std::string model = GetParam();
    const double plain = ErrorToIdeal(model, {"--view", "close"});
    const double best = ErrorToIdeal(model, {"--view", "close", "--look", "best"});
    const double screen =
        ErrorToIdeal(model, {"--view", "close", "--look", "best", "--shells", "auto"});
    std::printf(
        "close %s: plain frame %.3f levels from its ideal, --look best %.3f (%.3f of "
        "the plain frame's), with --shells auto %.3f (%.3f)\n",
        model.c_str(), plain, best, best / plain, screen, screen / plain);
    RecordProperty(model + " plain error", std::to_string(plain));
    RecordProperty(model + " best error", std::to_string(best));
    RecordProperty(model + " best with --shells auto error", std::to_string(screen));
    EXPECT_GT(plain, 0.1) << "the plain close frame differs from its ideal";
    EXPECT_LT(screen, plain) << model;
    if (model == "terrain") {
        const double sampled = ErrorToIdeal(model, {"--view", "close", "--look", "best", "--aa",
                                                    "none", "--msaa", "4", "--shells", "auto"});
        std::printf("close terrain: --look best --aa none --msaa 4 --shells auto %.3f (%.3f)\n",
                    sampled, sampled / plain);
        EXPECT_LE(sampled, 0.5 * plain);
    }
}

INSTANTIATE_TEST_SUITE_P(BothModels, CloseLook, ::testing::Values("torus", "terrain"));
