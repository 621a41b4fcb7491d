#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "image/gtex_saturate.h"
#include "script/scenes.h"
#include "script/show_data.h"

// The title plate rises from row 200 at 30 rows a second over black, darkened byte by byte
// by the blend mask, and fades to black in its last second.
void scene_title(float t) {
  gtex_fill(back_image, 0);
  gtex_blit(back_image, pictures[PIC_SCROLLY], 0, static_cast<int>(200 - t * 30));
  gtex_sub(back_image, pictures[PIC_BLEND1]);
  if (t >= 17)
    gtex_crossfade(back_image, black_image, back_image, static_cast<int>((t - 17) * 255));
}
