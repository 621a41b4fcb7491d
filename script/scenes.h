// The scenes of the timeline, one per block: each draws its layer of the frame for the demo
// time t (seconds) into back_image, with the objects of show_data.h.
#pragma once

void scene_title(float t);      // block 1: scrolling title plate, fade to black
void scene_emergency(float t);  // block 2: emergency picture, swirled panel, black bars
void scene_moon(float t);       // block 3: moon and torus, then grids; kicks and captions

void scene_forest(float t);          // block 4: forest clip, smeared and trailed; credits; light
void scene_greetings(float t);       // block 5: domino, greetings strip, lenses, grain
void scene_forest_noise(float t);    // block 6: the clip sinks into noise
void scene_desk(float t);            // block 7: desk, two text strips, morphing line drawing
void scene_alien_captions(float t);  // block 8: four captions over the desk
void scene_flashes(float t);         // block 9: white, black and seven text pictures
void scene_tunnel(float t);          // block 10: tunnel, white fade-in, negative pulse
void scene_energy(float t);          // block 11: energy texture crossfaded with the tunnel
void scene_energy_fade(float t);     // block 12: fade to black
