// The help and value lines the scene queues on the overlay every frame, below the persistent
// lines: what each key does and the value it changes.
#pragma once

#include "scene/SceneState.h"

// The lines' formats, in the order they are queued; the values are the model's.
constexpr char AnisotropyLine[] = "Q for anisotropy of %.2f";
constexpr char ModelsLine[] = "1 and 2 change models";
constexpr char FurSizeLine[] = "A/Y change fur size, currently %f";
constexpr char FurHeightLine[] = "S/X change fur height, currently %f";
constexpr char LayersLine[] = "D/C change number of fur layers, currently %i";
constexpr char AutoLayersLine[] =
    "D/C change number of fur layers, currently %i (auto: from the screen)";
constexpr char BlendingLine[] = "F/V en-/disable blending";

// Queues the lines for the values of `shown`: the model's size and height as the frame found
// them, before its held keys change them, and its layer count as the frame draws it. The
// anisotropy line comes first, only where the driver filters anisotropically (with the largest
// anisotropy it offers); the layer line says so when the count follows the screen. Needs the
// context current.
void QueueSceneHelp(const FurModel& shown);
