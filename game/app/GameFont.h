// The one font file every label of the game asks for.
#pragma once

inline constexpr const char* kGameFontFile = "userinterface/font/FZY4JW--GB1-0.TTF";
