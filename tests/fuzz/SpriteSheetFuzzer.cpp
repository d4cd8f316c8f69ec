// Fuzz target of the sprite-sheet index reader: every frame it accepts is a real rectangle.
#include "engine/formats/FormatError.h"
#include "engine/formats/SpriteSheetIndex.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Parses the raw input as a sprite-sheet index and aborts when an accepted frame breaks the
// numeric rules; a FormatError counts as a proper refusal and ends the run normally.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        engine::SpriteSheetIndex index =
            engine::parseSpriteSheetIndex(std::string(reinterpret_cast<const char*>(data), size));
        for (const engine::SpriteSheetFrame& frame : index.frames) {
            const float values[] = {frame.rect.origin.x, frame.rect.origin.y, frame.rect.size.width,
                                    frame.rect.size.height, frame.offset.x, frame.offset.y,
                                    frame.sourceSize.width, frame.sourceSize.height};
            for (float v : values)
                if (!std::isfinite(v)) std::abort();
            // A zero or negative size aborts here, while origin and offset may be negative, since
            // only finiteness is asked of them.
            if (!(frame.rect.size.width > 0 && frame.rect.size.height > 0)) std::abort();
        }
    } catch (const engine::FormatError&) {
    }
    return 0;
}
