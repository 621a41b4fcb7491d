// Wandering points: each steers towards a random target inside a box and picks a new target
// when its timer runs out. All in double precision; targets come from rand15.
#pragma once

struct Wanderer {
  double position[3] = {};
  double velocity[3] = {};
  double target[3] = {};
  double timer = 0;
};

// Position and velocity 0, a random target in [-0.5, 0.5] per axis (x, y, z), then a random
// timer in [0, 1].
void wanderer_init(Wanderer& w);

// One step of dt: move, count the timer down (a new timer and target when it passes 0), pull
// towards the target at 0.1 per unit of time, hold the speed to 0.2, and stop at the walls of
// the box [-0.7, 0.7] on each axis.
void wanderer_update(Wanderer& w, double dt);
