// Program reloads while the demo runs: the torus's or the terrain's shell program read again
// from its file, and the one overlay line of each model's latest reload.
#include "scene/ProgramReload.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "files/DataFile.h"
#include "files/DataFolder.h"
#include "glext/Extensions.h"
#include "overlay/Overlay.h"
#include "scene/SceneState.h"
#include "scene/VertexProgram.h"

namespace {

// The overlay line of each model's latest reload: where it is among the persistent lines and
// what it says, so that the next reload of that model takes its place.
struct ReloadLine {
    bool shown = false;
    std::size_t index = 0;
    std::string text;
};
ReloadLine reloadLines[ModelCount];  // reset by SceneInit through ForgetReloadLines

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
    for (ReloadLine& line : reloadLines)
        line = ReloadLine();
}

bool SceneReloadProgram(const std::string& fileName)
{
    int model = TorusModel;
    if (fileName == "p1.vsh")
        model = TorusModel;
    else if (fileName == "p2.vsh")
        model = TerrainModel;
    else
        return false;
    unsigned& program = model == TorusModel ? SurfaceProgram : TerrainProgram;
    const char* const what = model == TorusModel ? "the torus" : "the terrain";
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
