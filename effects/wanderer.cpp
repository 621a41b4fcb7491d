#include "effects/wanderer.h"

#include <cmath>

#include "core/rand15.h"

namespace {

// The two draws of the wanderers, by multiplying with the reciprocal of the generator's range.
double u01() { return rand15() * (1.0 / 32767.0); }
double u11() { return rand15() * (2.0 / 32767.0) - 1.0; }

void new_target(Wanderer& w) {
  for (double& t : w.target) t = 0.5 * u11();
}

double norm2(const double v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

// The box walls are the 32-bit float 0.7 widened to double.
constexpr double BOX = static_cast<double>(0.7f);

}  // namespace

void wanderer_init(Wanderer& w) {
  for (int a = 0; a < 3; ++a) w.position[a] = w.velocity[a] = 0;
  new_target(w);
  w.timer = u01();
}

// A wanderer sitting exactly on its target has no direction to steer in; it skips the pull
// (which is zero in the limit) rather than dividing by 0.
void wanderer_update(Wanderer& w, double dt) {
  for (int a = 0; a < 3; ++a) w.position[a] += dt * w.velocity[a];

  w.timer -= dt;
  if (w.timer < 0) {
    w.timer = u01();
    new_target(w);
  }

  const double c[3] = {w.target[0] - w.position[0], w.target[1] - w.position[1],
                       w.target[2] - w.position[2]};
  const double distance = std::sqrt(norm2(c));
  if (distance > 0) {
    const double s = dt * 0.1 / distance;
    for (int a = 0; a < 3; ++a) w.velocity[a] += c[a] * s;
  }

  const double speed2 = norm2(w.velocity);
  if (speed2 > 0.04) {
    const double speed = std::sqrt(speed2);
    for (double& v : w.velocity) v = v / speed * 0.2;
  }

  for (int a = 0; a < 3; ++a) {
    if (w.position[a] < -BOX) {
      w.position[a] = -BOX;
      w.velocity[a] = 0;
    } else if (w.position[a] > BOX) {
      w.position[a] = BOX;
      w.velocity[a] = 0;
    }
  }
}
