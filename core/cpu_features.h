// The x86 instruction sets the pixel kernels choose from. The native build asks the processor
// (every x86-64 has SSE2). The browser build has no x86 processor: emscripten turns the SSE2
// intrinsics into WebAssembly SIMD, so the SSE2 kernels serve there too, while the AVX2 and
// SSSE3 kernels are compiled only where TOLVEK_X86 is defined.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define TOLVEK_X86 1
#endif

inline bool cpu_has_sse2() {
#ifdef TOLVEK_X86
  return __builtin_cpu_supports("sse2");
#else
  return true;
#endif
}
