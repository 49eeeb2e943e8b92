// The held keys that change the scene's records: 1 and 2 switch the model, A/Y and S/X change
// the shown model's fur size and height, D/C its layer count, F/V blending. Each acts while
// held, scaled by the frame's duration where it changes a value. (Q and W change only how a
// frame is drawn while they are held; the frame reads them itself.)
#pragma once

#include "scene/SceneState.h"

// 1 and 2: the model shown. Each model keeps its own camera pose while the other is shown.
void ApplyModelKeys();
// A/Y and S/X: the fur size and height of m, by 0.5 a second.
void ApplyFurKeys(FurModel& m, float seconds);
// D/C and F/V: the layer accumulator, by 20 a second, and blending; the accumulator past 1 or
// -1 adds or removes one layer of m (never the last) and starts again from 0. True when the
// accumulator went past, whether or not the count could change: the user chose a count.
bool ApplyLayerKeys(FurModel& m, float seconds);
