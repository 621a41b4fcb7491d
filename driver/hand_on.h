// The last step of every frame, the same in both programs and on the fixed-step clock: the
// composed picture goes into screen_image at the letterbox row, and in calm mode through the
// flash limiter. The scenes never see what the limiter did: back_image stays as they left it.
#pragma once

#include "image/gtex.h"

// Turns calm mode on before the first frame: allocates the limiter once.
void calm_start();

bool calm_on();

// Hands back_image on as the frame of demo time `time` (seconds) and returns the weight it got:
// FLASH_FULL_WEIGHT when it went on unchanged, less when the limiter blended it towards the
// frame before.
int hand_on_frame(double time);

// The 512x288 picture rows of screen_image: the frame handed on last.
Image shown_picture();
