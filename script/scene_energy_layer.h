// Block 18 (187-200 s): the energy layer that rises over the rotozoom and then replaces it.
#pragma once

#include "image/gtex.h"

// True once the energy layer replaces the picture below it (strictly after 191 s): from then
// on the rotozoom underneath is covered whole.
bool energy_replaces_picture(float t);

// The pinched, rippled energy texture with its rays, drawn into layers[2] at full strength.
void draw_energy_layer(float t);

// Smears `layer` in place into rays about a centre that circles the middle of the frame, with
// a scale that swings over time: the glow of the energy layer and of the closing picture.
void draw_radial_glow(Image layer, float t);
