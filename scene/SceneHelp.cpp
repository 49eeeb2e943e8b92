// The scene's help and value lines.
#include "scene/SceneHelp.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "glext/Extensions.h"
#include "overlay/Overlay.h"
#include "scene/FurLook.h"

void QueueSceneHelp(const FurModel& shown)
{
    if (ExtensionFlags.GL_EXT_texture_filter_anisotropic) {
        // Stays at 1, meaning no anisotropy, should glGetFloatv fail and write nothing.
        GLfloat maxAnisotropy = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
        HudPrint(AnisotropyLine, double(maxAnisotropy));
    }
    HudPrint(ModelsLine);
    HudPrint(FurSizeLine, double(shown.furSize));
    HudPrint(FurHeightLine, double(shown.furHeight));
    // Both layer formats print with %i, so the unsigned count goes in as int; autoShells changes
    // only the wording.
    HudPrint(SceneLook.autoShells ? AutoLayersLine : LayersLine, int(shown.layerCount));
    HudPrint(BlendingLine);
}
