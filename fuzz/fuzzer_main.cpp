// libFuzzer's entry for one fuzzer: NOTERAMA_FUZZ_BODY names its body.
#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return NOTERAMA_FUZZ_BODY(data, size);
}
