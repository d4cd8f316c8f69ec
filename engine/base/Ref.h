// Intrusive reference count shared by every engine object.
#pragma once

#include <cstdint>

namespace engine {

// Objects start with one reference owned by whoever called `new`. `create()` functions hand
// that reference to the autorelease pool, which the director drains at the end of each frame.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    uint32_t getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;

private:
    uint32_t referenceCount_ = 1;
};

} // namespace engine
