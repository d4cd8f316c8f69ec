// The kept VM, thread attachment and conversions.
#include "host/jni/JniEnvironment.h"

#include "engine/base/Log.h"

#include <atomic>

namespace host::jni {

namespace {

// Atomic because loading and unloading write it while other threads may read it through vm().
std::atomic<JavaVM*> keptVM{nullptr};

// Detaches a thread this library attached, when that thread ends.
struct AttachedThread {
    // Stays null on threads that were attached already; those are not this library's to detach.
    JavaVM* attachedTo = nullptr;
    ~AttachedThread()
    {
        if (attachedTo) attachedTo->DetachCurrentThread();
    }
};
thread_local AttachedThread attached;

} // namespace

void setVM(JavaVM* machine)
{
    keptVM = machine;
}

JavaVM* vm()
{
    return keptVM.load();
}

JNIEnv* environment()
{
    JavaVM* machine = vm();
    if (!machine) return nullptr;
    JNIEnv* env = nullptr;
    // Three outcomes: an attached thread gets its environment at once, a detached one goes on to
    // be attached, and another state, such as an unsupported version, gives nullptr.
    const jint state = machine->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) return nullptr;
    if (machine->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    // Arms the destructor for this thread. Later calls on it find JNI_OK above and do not attach
    // again.
    attached.attachedTo = machine;
    return env;
}

bool clearException(JNIEnv* env, const char* where)
{
    if (!env || !env->ExceptionCheck()) return false;
    // The throwable is fetched before the clear, which would lose it, and the clear comes before
    // toString is called, since ordinary JNI calls are not allowed with an exception pending.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string description = "unknown";
    if (thrown) {
        LocalRef<jclass> type(env, env->GetObjectClass(thrown));
        jmethodID toStringMethod = env->GetMethodID(type.get(), "toString", "()Ljava/lang/String;");
        if (toStringMethod) {
            LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(thrown, toStringMethod)));
            if (!env->ExceptionCheck()) description = toString(env, text.get());
            // The Java toString may throw as well; that second exception is dropped and the
            // description stays "unknown".
            env->ExceptionClear();
        }
        env->DeleteLocalRef(thrown);
    }
    engine::log("java host: %s threw %s", where, description.c_str());
    return true;
}

std::string toString(JNIEnv* env, jstring text)
{
    if (!text) return {};
    const char* characters = env->GetStringUTFChars(text, nullptr);
    if (!characters) return {};
    std::string copy(characters);
    env->ReleaseStringUTFChars(text, characters);
    return copy;
}

std::vector<uint8_t> toBytes(JNIEnv* env, jbyteArray bytes)
{
    if (!bytes) return {};
    const jsize length = env->GetArrayLength(bytes);
    std::vector<uint8_t> copy(static_cast<size_t>(length));
    if (length > 0) env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(copy.data()));
    return copy;
}

} // namespace host::jni
