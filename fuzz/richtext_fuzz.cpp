// The rich-text parser of labels: any text parses (it never fails), and the
// runs it gives hold no more characters than the text had.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/ui/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t characters = 0;
    for (const auto& line : engine::ParseRichText(text))
        for (const auto& run : line.runs) characters += run.text.size();
    if (characters > size) std::abort();
    return 0;
}
