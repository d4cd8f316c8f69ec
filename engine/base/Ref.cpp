// Reference counting and hand-over to the autorelease pool.
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

#include <cassert>

namespace engine {

// Keeps the count inside the object: the last release deletes it, while autorelease passes an
// existing reference to the pool without a retain here.
Ref::~Ref() = default;

void Ref::retain()
{
    assert(referenceCount_ > 0 && "retain of a destroyed object");
    ++referenceCount_;
}

void Ref::release()
{
    assert(referenceCount_ > 0 && "release of a destroyed object");
    if (--referenceCount_ == 0) {
        // No member may be touched after this.
        delete this;
    }
}

Ref* Ref::autorelease()
{
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

} // namespace engine
