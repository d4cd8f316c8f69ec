// The Java VM the library runs in, and the small helpers every call into or out of Java needs.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace host::jni {

void setVM(JavaVM* vm);
JavaVM* vm();

// The current thread's environment, attaching a thread that is not a Java thread (it is
// detached again when the thread ends). nullptr without a VM.
JNIEnv* environment();

// Clears a pending Java exception and logs it with `where`; true when there was one. A pending
// exception left in place would end the VM at the next call.
bool clearException(JNIEnv* env, const char* where);

std::string toString(JNIEnv* env, jstring text);
std::vector<uint8_t> toBytes(JNIEnv* env, jbyteArray bytes);

// A local reference released at scope end.
template <typename T>
class LocalRef {
public:
    LocalRef(JNIEnv* env, T object) : env_(env), object_(object) {}
    ~LocalRef()
    {
        if (object_) env_->DeleteLocalRef(object_);
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    T get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    JNIEnv* env_;
    T object_;
};

} // namespace host::jni
