// The scenes of the timeline, one per block: each draws its layer of the frame for the demo
// time t (seconds) into back_image, with the objects of show_data.h.
#pragma once

void scene_title(float t);           // block 1: scrolling title plate, fade to black
void scene_emergency(float t);       // block 2: emergency picture, swirled panel, black bars
void scene_moon(float t);            // block 3: moon and torus, then grids; kicks and captions
void scene_forest(float t);          // block 4: forest clip, smeared and trailed; credits; light
void scene_greetings(float t);       // block 5: domino, greetings strip, lenses, grain
void scene_forest_noise(float t);    // block 6: the clip sinks into noise
void scene_desk(float t);            // block 7: desk, two text strips, morphing line drawing
void scene_alien_captions(float t);  // block 8: four captions over the desk
void scene_flashes(float t);         // block 9: white, black and seven text pictures
void scene_tunnel(float t);          // block 10: tunnel, white fade-in, negative pulse
void scene_energy(float t);          // block 11: energy texture crossfaded with the tunnel
void scene_energy_fade(float t);     // block 12: fade to black
void scene_sphere(float t);          // block 13: jittered picture, captions, sphere with its glow
void scene_flicker(float t);         // block 14: peace picture and metaballs negative flickering
void scene_metaballs(float t);       // block 15: lit metaballs, negative flash, normal strokes
void scene_blur_burst(float t);      // block 16: horizontal blur of the frame, shrinking
void scene_rotozoom(float t);        // block 17: rotozoomed, rippled texture, two strips
void scene_energy_layer(float t);    // block 18: energy layer added, then replacing the picture
void scene_strands(float t);         // block 19: white page, captions, hanging strands
void scene_ansi(float t);            // block 20: dissolve to the picture, with rays until 234 s
void scene_ansi2(float t);           // block 21: dissolve to the closing picture, held to the end
