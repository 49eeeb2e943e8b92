// Start values from the command line and program reloads while the demo runs: the two ways
// the scene's own records are changed from outside its keys.
#include "scene/SceneStart.h"

#include <cstdio>

#include <GL/gl.h>
#include <GL/glext.h>

#include "files/DataFile.h"
#include "files/DataFolder.h"
#include "glext/Extensions.h"
#include "math/Camera.h"
#include "overlay/Overlay.h"
#include "scene/FurScene.h"
#include "scene/ShellCoverage.h"
#include "scene/VertexProgram.h"
#include "window/MultisampleFrame.h"

namespace {

constexpr float DegreesToRadians = 3.1415927f / 180.0f;

}  // namespace

ViewPose NamedViewPose(StartView::Name name, int model)
{
    // Torus: its ring of radius 2.5 around (0, -4, 0), its tube 0.5 thick. Terrain: 30 x 30
    // cells over the ground around the same centre.
    static const ViewPose Poses[2][2] = {
        {{0.0f, -1.2f, 3.6f, 0.0f, 45.0f}, {0.0f, -3.5f, 5.8f, 0.0f, 1.5f}},
        {{0.0f, -4.0f, 3.0f, 0.0f, 50.0f}, {0.0f, -2.6f, 8.0f, 0.0f, 4.0f}},
    };
    const int which = name == StartView::Name::Grazing ? 1 : 0;
    return Poses[model == 0 ? 0 : 1][which];
}

void SceneApplyStartValues(const SceneStartValues& values)
{
    if (values.model == 0 || values.model == 1)
        CurrentModel = *values.model;
    FurModel& m = FurModels[CurrentModel];
    if (values.view.name != StartView::Name::Start) {
        const ViewPose pose = values.view.name == StartView::Name::Given
                                  ? values.view.given
                                  : NamedViewPose(values.view.name, CurrentModel);
        SetCameraView(pose.x, pose.y, pose.z, pose.yaw * DegreesToRadians,
                      pose.pitch * DegreesToRadians);
        m.pose = GetCameraPose();
    }
    if (values.layerCount && *values.layerCount >= 1)
        m.layerCount = *values.layerCount;
    if (values.furHeight)
        m.furHeight = *values.furHeight;
    if (values.furSize)
        m.furSize = *values.furSize;
    SceneLook = values.look;
    if (SceneLook.fittedStrands)
        SceneLook.fittedStrands = LoadFittedStrands();
    if (SceneLook.fins)
        SceneLook.fins = BuildFins();
    // The frame is made in the context, with exactly the samples asked for; the shells then
    // keep their coverage on it.
    if (SceneLook.msaa > 0 && !MultisampleFrameInit(SceneLook.msaa)) {
        std::fprintf(stderr, "furdemo: --msaa %d: %s; drawing without multisampling\n",
                     SceneLook.msaa, MultisampleFrameProblem());
        SceneLook.msaa = 0;
    }
    ShellCoverageInit();
}

namespace {

// The overlay line of each model's latest reload: where it is among the persistent lines and
// what it says, so that the next reload of that model takes its place.
struct ReloadLine {
    bool shown = false;
    std::size_t index = 0;
    std::string text;
};
ReloadLine reloadLines[2];  // reset by SceneInit through ForgetReloadLines

void ShowReloadLine(int model, const std::string& text)
{
    ReloadLine& line = reloadLines[model];
    // The place is reused only while it still holds this line (the overlay's lines may have
    // been cleared since).
    if (line.shown && line.index < LogLines.size() && LogLines[line.index].text == line.text) {
        LogReplace(line.index, "%s", text.c_str());
    } else {
        LogPrint("%s", text.c_str());
        line.index = LogLines.size() - 1;
        line.shown = true;
    }
    line.text = text;
}

}  // namespace

void ForgetReloadLines()
{
    reloadLines[0] = ReloadLine();
    reloadLines[1] = ReloadLine();
}

bool SceneReloadProgram(const std::string& fileName)
{
    int model = 0;
    if (fileName == "p1.vsh")
        model = 0;
    else if (fileName == "p2.vsh")
        model = 1;
    else
        return false;
    unsigned& program = model == 0 ? SurfaceProgram : TerrainProgram;
    const char* const what = model == 0 ? "the torus" : "the terrain";
    const std::string kept = program != 0
                                 ? std::string("the previous program stays")
                                 : std::string(what) + " is still not drawn (no vertex program)";

    const std::string path = DataFilePath(fileName);  // where it is found now
    ProgramCompilation result;
    std::string problem;
    if (!CompileProgramFile(path, result, problem)) {
        ReportDataFile(path, problem, kept);
        ShowReloadLine(model, path + " not reloaded: " + problem + "; " + kept);
        return true;
    }
    if (!result.compiled) {
        // The program that last compiled stays bound and drawn; the new object goes.
        glext::glDeleteProgramsARB(1, &result.name);
        glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, program);
        if (!problem.empty())
            ReportDataFile(path, problem, kept);
        ShowReloadLine(model, result.line + "; the new text failed, " + kept);
        return true;
    }
    if (program != 0)
        glext::glDeleteProgramsARB(1, &program);
    program = result.name;
    ShowReloadLine(model, result.line);
    return true;
}
