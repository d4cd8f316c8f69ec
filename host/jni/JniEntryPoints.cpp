// The native methods of the Java host classes. Each copies its arguments and runs the host
// bridge's entry point on the main thread, whichever Java thread called it; hasTail alone
// answers at once. JNI_OnLoad keeps the VM, installs the Java host's services and the start-up
// hooks of the subsystems.
#include "engine/base/MainThread.h"
#include "game/account/AccountLaunch.h"
#include "game/catalogue/CatalogueLaunch.h"
#include "game/protocol/ProtocolLaunch.h"
#include "game/dispatch/HostBridge.h"
#include "game/protocol/NexoSend.h"
#include "host/jni/JniEnvironment.h"
#include "host/jni/JniHostServices.h"

#include <jni.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using host::jni::LocalRef;
using host::jni::toBytes;
using host::jni::toString;

namespace {

// One object serves the whole library, and its address matters: JNI_OnLoad hands it to
// host::setServices, and JNI_OnUnload compares against it to tell whether it is still the one
// installed.
host::jni::JniHostServices& javaHost()
{
    // Built on the first call and kept until the process ends, so the pointer given to
    // host::setServices does not dangle while the library is in use.
    static host::jni::JniHostServices services;
    return services;
}

// Every key and value of a java.util.Map of strings; entries that are not strings are skipped.
std::map<std::string, std::string> toStringMap(JNIEnv* env, jobject map)
{
    // A null map gives an empty result. Each failure further down returns what was gathered up to
    // then, so the caller gets a usable map in every case.
    std::map<std::string, std::string> items;
    if (!map) return items;
    // The lookups name the Java interfaces, not a concrete class, so the method IDs taken from
    // them work on a HashMap, a TreeMap or another Map alike.
    LocalRef<jclass> mapClass(env, env->FindClass("java/util/Map"));
    LocalRef<jclass> setClass(env, env->FindClass("java/util/Set"));
    LocalRef<jclass> iteratorClass(env, env->FindClass("java/util/Iterator"));
    LocalRef<jclass> entryClass(env, env->FindClass("java/util/Map$Entry"));
    LocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
    // A failed FindClass leaves a Java exception pending. It is cleared before returning, or it
    // would surface in the Java caller once the native method ends.
    if (!mapClass || !setClass || !iteratorClass || !entryClass || !stringClass) {
        host::jni::clearException(env, "nativeDataReport");
        return items;
    }
    // The IDs are the same for every entry, so they are looked up once, ahead of the walk.
    jmethodID entrySet = env->GetMethodID(mapClass.get(), "entrySet", "()Ljava/util/Set;");
    jmethodID iterator = env->GetMethodID(setClass.get(), "iterator", "()Ljava/util/Iterator;");
    jmethodID hasNext = env->GetMethodID(iteratorClass.get(), "hasNext", "()Z");
    jmethodID next = env->GetMethodID(iteratorClass.get(), "next", "()Ljava/lang/Object;");
    jmethodID getKey = env->GetMethodID(entryClass.get(), "getKey", "()Ljava/lang/Object;");
    jmethodID getValue = env->GetMethodID(entryClass.get(), "getValue", "()Ljava/lang/Object;");
    if (!entrySet || !iterator || !hasNext || !next || !getKey || !getValue) {
        host::jni::clearException(env, "nativeDataReport");
        return items;
    }
    // From here the code does what a Java for-each over map.entrySet() does: take the set, ask it
    // for an iterator, then alternate hasNext and next.
    LocalRef<jobject> entries(env, env->CallObjectMethod(map, entrySet));
    if (host::jni::clearException(env, "nativeDataReport") || !entries) return items;
    LocalRef<jobject> walker(env, env->CallObjectMethod(entries.get(), iterator));
    if (host::jni::clearException(env, "nativeDataReport") || !walker) return items;
    while (env->CallBooleanMethod(walker.get(), hasNext) == JNI_TRUE) {
        // The references made in one turn are released at its end, so a large map does not fill
        // the VM's table of local references.
        LocalRef<jobject> entry(env, env->CallObjectMethod(walker.get(), next));
        // Leaving the loop keeps the entries already copied; only the rest of the map is lost.
        if (host::jni::clearException(env, "nativeDataReport") || !entry) break;
        LocalRef<jobject> key(env, env->CallObjectMethod(entry.get(), getKey));
        LocalRef<jobject> value(env, env->CallObjectMethod(entry.get(), getValue));
        if (host::jni::clearException(env, "nativeDataReport")) break;
        // The null tests come first because IsInstanceOf answers true for a null reference. A map
        // of "a" to "1", "b" to an Integer and "c" to null yields only "a".
        if (!key || !value || !env->IsInstanceOf(key.get(), stringClass.get()) ||
            !env->IsInstanceOf(value.get(), stringClass.get()))
            continue;
        // The casts to jstring rest on the type test just above.
        items[toString(env, static_cast<jstring>(key.get()))] = toString(env, static_cast<jstring>(value.get()));
    }
    // The loop body has no check after the last hasNext, so an exception from that call is cleared
    // here.
    host::jni::clearException(env, "nativeDataReport");
    return items;
}

} // namespace

extern "C" {

// The VM calls this while the library loads. The returned number states the JNI version the
// library needs; JNI_ERR makes the load fail on the Java side.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*)
{
    // Stored first, since host::jni::environment() returns nullptr until a VM is kept.
    host::jni::setVM(vm);
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // The class table is filled before the services are installed, because a service call whose
    // class is not in the table does nothing.
    host::jni::resolveHostClasses(env);
    host::setServices(&javaHost());
    // The start-up steps the desktop's main installs, for a game started by the Java host.
    installCatalogueLaunchHooks();
    installProtocolLaunchHooks();
    installAccountLaunchHooks();
    return JNI_VERSION_1_6;
}

// Takes down what JNI_OnLoad set up: the class references, then the services pointer, and the VM
// last.
JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*)
{
    JNIEnv* env = nullptr;
    // Deleting global references needs an environment, so this step is skipped when the calling
    // thread has none.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) host::jni::releaseHostClasses(env);
    // Only this host's own object is withdrawn; services installed by someone else in the meantime
    // stay in place.
    if (host::services() == &javaHost()) host::setServices(nullptr);
    host::jni::setVM(nullptr);
}

// --- NexoManager -----------------------------------------------------------------------------

JNIEXPORT void JNICALL Java_com_vantory_Lumicot_NexoManager_setNativeSocketCallback(JNIEnv*, jclass)
{
    engine::runOnMainThread([] { hostbridge::setNativeSocketCallback(); });
}

// The VM finds this function by its name, which joins the Java package, class and method. Renaming
// either side alone breaks the link, and Java then gets an UnsatisfiedLinkError at the call.
JNIEXPORT void JNICALL Java_com_vantory_Lumicot_NexoManager_setReceiveData(JNIEnv* env, jclass, jstring name,
                                                                          jbyteArray data)
{
    // The Java references and env are valid only on this thread and during this call, so both
    // arguments become C++ copies before anything goes to the main thread.
    std::string channel = toString(env, name);
    std::vector<uint8_t> bytes = toBytes(env, data);
    // The lambda owns the bytes, and the pointer passed on points into its own vector. It is good
    // only while setReceiveData runs; code that needs the data longer has to copy it.
    engine::runOnMainThread([channel = std::move(channel), bytes = std::move(bytes)] {
        hostbridge::setReceiveData(channel, bytes.data(), bytes.size());
    });
}

JNIEXPORT void JNICALL Java_com_vantory_Lumicot_NexoManager_dispatchWithNumber(JNIEnv*, jclass, jint command,
                                                                              jint error)
{
    // Plain numbers are captured by value, so they need no conversion first.
    engine::runOnMainThread([command, error] { hostbridge::dispatchWithNumber(command, error); });
}

JNIEXPORT void JNICALL Java_com_vantory_Lumicot_NexoManager_nativeLogout(JNIEnv*, jclass)
{
    engine::runOnMainThread([] { hostbridge::nativeLogout(); });
}

JNIEXPORT void JNICALL Java_com_vantory_Lumicot_NexoManager_setVerity(JNIEnv* env, jclass, jstring text,
                                                                     jstring picturePath)
{
    // A null string from Java arrives as an empty one, so the bridge cannot tell the two apart.
    std::string first = toString(env, text);
    std::string path = toString(env, picturePath);
    engine::runOnMainThread([first = std::move(first), path = std::move(path)] { hostbridge::setVerity(first, path); });
}

JNIEXPORT void JNICALL Java_com_vantory_Lumicot_NexoManager_notifyLoginEvent(JNIEnv* env, jclass, jlong account,
                                                                            jstring name, jlong visitTarget,
                                                                            jint code)
{
    std::string shown = toString(env, name);
    // jlong is 64 bits wide, so both numbers pass into int64_t without loss.
    const int64_t number = account;
    const int64_t target = visitTarget;
    engine::runOnMainThread([number, shown = std::move(shown), target, code] {
        hostbridge::notifyLoginEvent(number, shown, target, code);
    });
}

JNIEXPORT void JNICALL Java_com_vantory_Lumicot_NexoManager_nativeDataReport(JNIEnv* env, jclass, jobject map)
{
    // The map is walked here, on the calling thread, because env belongs to that thread; the main
    // thread sees only the finished C++ copy.
    std::map<std::string, std::string> items = toStringMap(env, map);
    engine::runOnMainThread([items = std::move(items)] { hostbridge::nativeDataReport(items); });
}

// --- KessaUploadSession ----------------------------------------------------------------------

JNIEXPORT void JNICALL Java_com_vantory_Lumicot_KessaUploadSession_setCheckUpdateResult(JNIEnv* env, jclass,
                                                                                       jint code, jstring text,
                                                                                       jstring url, jstring status)
{
    // a, b and c are text, url and status, in the order the bridge takes them. All three have the
    // same type, so the compiler would not notice a swap.
    std::string a = toString(env, text), b = toString(env, url), c = toString(env, status);
    engine::runOnMainThread([code, a = std::move(a), b = std::move(b), c = std::move(c)] {
        hostbridge::setCheckUpdateResult(code, a, b, c);
    });
}

// The spelling "Annouce" is part of the exported name and has to match the Java declaration letter
// for letter.
JNIEXPORT void JNICALL Java_com_vantory_Lumicot_KessaUploadSession_setAnnouceResult(JNIEnv* env, jclass, jint flag,
                                                                                   jstring text)
{
    std::string notice = toString(env, text);
    engine::runOnMainThread([flag, notice = std::move(notice)] { hostbridge::setAnnouceResult(flag, notice); });
}

JNIEXPORT void JNICALL Java_com_vantory_Lumicot_KessaUploadSession_setFeedBackResult(JNIEnv*, jclass, jint flag)
{
    engine::runOnMainThread([flag] { hostbridge::setFeedBackResult(flag); });
}

JNIEXPORT void JNICALL Java_com_vantory_Lumicot_KessaUploadSession_setUploadResult(JNIEnv*, jclass, jint code)
{
    engine::runOnMainThread([code] { hostbridge::setUploadResult(code); });
}

JNIEXPORT void JNICALL Java_com_vantory_Lumicot_KessaUploadSession_setUpsResult(JNIEnv* env, jclass, jint flag,
                                                                               jstring url)
{
    std::string address = toString(env, url);
    engine::runOnMainThread([flag, address = std::move(address)] { hostbridge::setUpsResult(flag, address); });
}

// Java waits for a result here, so the bridge is asked directly. hostbridge::hasTail therefore
// runs on whichever thread Java called from and cannot count on being on the main one.
JNIEXPORT jboolean JNICALL Java_com_vantory_Lumicot_KessaUploadSession_hasTail(JNIEnv*, jclass)
{
    return hostbridge::hasTail() ? JNI_TRUE : JNI_FALSE;
}

// --- KessaFastLogin --------------------------------------------------------------------------

JNIEXPORT void JNICALL Java_com_vantory_Lumicot_KessaFastLogin_setFastLoginResult(JNIEnv*, jclass, jint first,
                                                                                 jint second, jint result)
{
    // Three numbers of one type: their order here has to stay that of the Java declaration and of
    // the bridge.
    engine::runOnMainThread([first, second, result] { hostbridge::setFastLoginResult(first, second, result); });
}

} // extern "C"
