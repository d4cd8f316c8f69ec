// Peak live heap bytes while one call runs, counted by this program's operator new.
#pragma once

#include <functional>

long long peakBytesOf(const std::function<void()>& call);
