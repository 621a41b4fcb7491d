// The scenes of the timeline, one per block: each draws its layer of the frame for the demo
// time t (seconds) into back_image, with the objects of show_data.h.
#pragma once

void scene_title(float t);      // block 1: scrolling title plate, fade to black
void scene_emergency(float t);  // block 2: emergency picture, swirled panel, black bars
void scene_moon(float t);       // block 3: moon and torus, then grids; kicks and captions
