// The PNG loader on arbitrary bytes: it decodes or refuses with a reason, and never reads or
// writes outside its buffers.
#include "fuzz/fuzz_input.h"
#include "image/gtex_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzFile file(data, size);
  PngResult result = gtex_decode_png(file.path());
  if (result.error.empty() == (result.image.pixels == nullptr)) std::abort();
  gtex_free(result.image);
  return 0;
}
