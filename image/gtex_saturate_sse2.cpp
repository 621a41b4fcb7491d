// SSE2 versions of the saturating kernels: packed unsigned byte saturation on four pixels per
// step, the scalar kernel for the last n mod 4.
#include <emmintrin.h>

#include "image/gtex_saturate.h"
#include "image/gtex_sse2.h"

void gtex_add_sse2(uint32_t* dst, const uint32_t* src, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    gtex_store4(dst + i, _mm_adds_epu8(gtex_load4(dst + i), gtex_load4(src + i)));
  }
  gtex_add_scalar(dst + i, src + i, n - i);
}

void gtex_sub_sse2(uint32_t* dst, const uint32_t* src, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    gtex_store4(dst + i, _mm_subs_epu8(gtex_load4(dst + i), gtex_load4(src + i)));
  }
  gtex_sub_scalar(dst + i, src + i, n - i);
}
