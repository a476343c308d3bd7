#include "plugin/FactoryPresets.h"

namespace presets
{
// clang-format off
//  reduction  gain      mode stereo reduction2 gain2   mode2 mix   scHz  scSlope emph  tsHp tsLf tsLfGain tsMid tsMidGain tsHiQ tsHf tsHfGain
const std::array<Row, kNumRows> kRows { {
    { "", "Default",
      { 0.277466f, 0.321869f, 0, 0, 0.277466f, 0.321869f, 0, 1.0f, 0,    0, 0,    0, 0, 0.5f,  0, 0.5f,  1, 0, 0.5f  } },
    { "Vocals", "Vocal Gentle",
      { 0.23536f,  0.23313f,  0, 0, 0.23536f,  0.23313f,  0, 1.0f, 0,    0, 0,    2, 0, 0.5f,  0, 0.5f,  0, 2, 0.58f } },
    { "Vocals", "Vocal Leveler",
      { 0.26274f,  0.23439f,  0, 0, 0.26274f,  0.23439f,  0, 1.0f, 0,    0, 0,    2, 0, 0.5f,  4, 0.56f, 0, 2, 0.6f  } },
    { "Vocals", "Vocal Upfront",
      { 0.31868f,  0.2569f,   0, 0, 0.31868f,  0.2569f,   0, 1.0f, 0,    0, 0,    2, 0, 0.5f,  4, 0.62f, 0, 3, 0.62f } },
    { "Vocals", "Vocal Peak Limit",
      { 0.26495f,  0.24465f,  1, 0, 0.26495f,  0.24465f,  1, 1.0f, 0,    0, 0,    2, 0, 0.5f,  5, 0.56f, 0, 2, 0.57f } },
    { "Vocals", "Vocal Bright Control",
      { 0.29761f,  0.28979f,  0, 0, 0.29761f,  0.28979f,  0, 1.0f, 0,    0, 10,   2, 0, 0.5f,  6, 0.32f, 0, 0, 0.5f  } },
    { "Bass", "Bass Even",
      { 0.29663f,  0.29126f,  0, 0, 0.29663f,  0.29126f,  0, 1.0f, 0,    0, 0,    1, 2, 0.58f, 2, 0.43f, 0, 0, 0.5f  } },
    { "Bass", "Bass Tight Limit",
      { 0.3147f,   0.302f,    1, 0, 0.3147f,   0.302f,    1, 1.0f, 0,    0, 0,    1, 2, 0.6f,  3, 0.6f,  0, 0, 0.5f  } },
    { "Drums", "Drum Bus Glue",
      { 0.31861f,  0.26293f,  0, 0, 0.31861f,  0.26293f,  0, 1.0f, 100,  1, 0,    0, 2, 0.59f, 0, 0.5f,  0, 3, 0.58f } },
    { "Drums", "Drums Parallel Squash",
      { 0.47782f,  0.34468f,  1, 0, 0.47782f,  0.34468f,  1, 0.4f, 0,    0, 0,    0, 3, 0.6f,  4, 0.57f, 0, 3, 0.62f } },
    { "Instruments", "Keys Even",
      { 0.3479f,   0.28052f,  0, 0, 0.3479f,   0.28052f,  0, 1.0f, 0,    0, 0,    1, 0, 0.5f,  1, 0.43f, 0, 2, 0.57f } },
    { "Instruments", "Lead Smooth",
      { 0.3396f,   0.28735f,  0, 0, 0.3396f,   0.28735f,  0, 1.0f, 0,    0, 0,    0, 0, 0.5f,  4, 0.43f, 0, 3, 0.57f } },
    { "Instruments", "Pad Glue",
      { 0.23964f,  0.26773f,  0, 0, 0.23964f,  0.26773f,  0, 1.0f, 0,    0, 0,    2, 0, 0.5f,  0, 0.5f,  0, 1, 0.6f  } },
    { "Mix Bus", "Mix Bus Gentle",
      { 0.16772f,  0.25756f,  0, 0, 0.16772f,  0.25756f,  0, 1.0f, 80,   1, 0,    0, 1, 0.55f, 0, 0.5f,  0, 1, 0.56f } },
    { "Mix Bus", "Mix Bus Parallel",
      { 0.21948f,  0.28882f,  0, 0, 0.21948f,  0.28882f,  0, 0.5f, 0,    0, 0,    0, 2, 0.57f, 0, 0.5f,  0, 2, 0.57f } },
    { "Mix Bus", "Mix Bus M/S Glue",
      { 0.19018f,  0.26196f,  0, 2, 0.34448f,  0.26196f,  0, 1.0f, 80,   1, 0,    0, 1, 0.55f, 0, 0.5f,  0, 1, 0.57f } },
} };
// clang-format on
} // namespace presets
