// Start values from the command line and program reloads while the demo runs: the two ways
// the scene's own records are changed from outside its keys.
#include "scene/SceneStart.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "context/DataFolder.h"
#include "glext/Extensions.h"
#include "scene/FurScene.h"
#include "scene/VertexProgram.h"

void SceneApplyStartValues(const SceneStartValues& values)
{
    if (values.model == 0 || values.model == 1)
        CurrentModel = *values.model;
    FurModel& m = FurModels[CurrentModel];
    if (values.layerCount && *values.layerCount >= 1)
        m.layerCount = *values.layerCount;
    if (values.furHeight)
        m.furHeight = *values.furHeight;
    if (values.furSize)
        m.furSize = *values.furSize;
}

bool SceneReloadProgram(const std::string& fileName)
{
    unsigned* program = nullptr;
    if (fileName == "p1.vsh")
        program = &SurfaceProgram;
    else if (fileName == "p2.vsh")
        program = &TerrainProgram;
    else
        return false;
    const unsigned fresh = LoadVertexProgram(DataFilePath(fileName));
    if (fresh == 0)
        return true;  // not readable just now: the program in use stays
    if (*program != 0)
        glext::glDeleteProgramsARB(1, program);
    *program = fresh;
    return true;
}
