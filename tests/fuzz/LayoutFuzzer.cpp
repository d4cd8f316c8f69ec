// Fuzz target of the layout reader: the input is a layout file, refused or decoded whole.
#include "engine/formats/FormatError.h"
#include "engine/ui/LayoutData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        engine::ui::parseLayout(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const engine::FormatError&) {
    }
    return 0;
}
