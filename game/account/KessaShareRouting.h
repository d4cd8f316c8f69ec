// Which sharing object a host posting or upload result answers: one queue per result kind.
#pragma once

#include <cstddef>

class KessaShare;

namespace KessaShareRouting {

enum class Kind { Post, Upload };

// The host answers in the order it was asked, so each result goes to the object at the head
// of its kind's queue, and a result whose object went away is dropped. One listener per
// kind hears the results, for the life of the process.
void attach(KessaShare* share);
void detach(KessaShare* share);
void enlist(Kind kind, KessaShare* share);
// Requests still waiting for their result, gone objects included (tests).
std::size_t waiting(Kind kind);

} // namespace KessaShareRouting
