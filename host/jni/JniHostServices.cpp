// Calls from the core into the Java host. Every call releases its local references and clears
// (and logs) an exception the Java side threw, so a failing host method never ends the VM.
#include "host/jni/JniHostServices.h"

#include "engine/base/Log.h"
#include "host/jni/JniEnvironment.h"

#include <map>
#include <mutex>
#include <string>

namespace host::jni {

namespace {

// Guards the table of class names and their global references, which loading and unloading change
// while service calls read it.
std::mutex classesMutex;
std::map<std::string, jclass>& classes()
{
    static std::map<std::string, jclass> kept;
    return kept;
}

// The lock covers only the lookup. The class is used after it is released, so it has to stay in
// the table until the call is over.
jclass hostClass(const char* name)
{
    std::lock_guard<std::mutex> lock(classesMutex);
    auto found = classes().find(name);
    return found == classes().end() ? nullptr : found->second;
}

// The signature of a getInstance that takes nothing and returns its own class:
// "com/vantory/Lumicot/NexoManager" gives "()Lcom/vantory/Lumicot/NexoManager;".
std::string instanceSignature(const char* className)
{
    return std::string("()L") + className + ";";
}

// The environment and the class of one call, or nothing when either is missing.
struct Target {
    // Belongs to the current thread, so a Target is made afresh for each call and not kept.
    JNIEnv* env = nullptr;
    jclass type = nullptr;
    explicit operator bool() const { return env && type; }
};

// Logs only a missing VM. A missing class was already logged once by resolveHostClasses, and
// repeating that at each call would flood the log.
Target target(const char* className)
{
    Target found{environment(), hostClass(className)};
    if (!found.env) engine::log("java host: no Java VM for %s", className);
    return found;
}

// A method that does not exist leaves an exception pending; it is cleared and logged under the
// method's name, and the caller gets nullptr.
jmethodID staticMethod(const Target& t, const char* name, const char* signature)
{
    jmethodID method = t.env->GetStaticMethodID(t.type, name, signature);
    if (!method) clearException(t.env, name);
    return method;
}

// The host object of an instance class: ClassName.getInstance().
jobject instance(const Target& t, const char* className)
{
    jmethodID getInstance = staticMethod(t, "getInstance", instanceSignature(className).c_str());
    if (!getInstance) return nullptr;
    // The result is a new local reference that the caller has to release; onInstance does so with
    // a LocalRef. A getInstance that returns null passes through as nullptr.
    jobject object = t.env->CallStaticObjectMethod(t.type, getInstance);
    if (clearException(t.env, "getInstance")) return nullptr;
    return object;
}

// The common path of calls on a host object: find the class, get the object, find the method, run
// `call`, then clear what it threw. If a step before `call` fails, `call` does not run, so results
// that callers set up beforehand keep their starting values.
template <typename Call>
void onInstance(const char* className, const char* name, const char* signature, Call call)
{
    Target t = target(className);
    if (!t) return;
    LocalRef<jobject> object(t.env, instance(t, className));
    if (!object) return;
    // `signature` must match the Java declaration exactly, return type included, or the lookup
    // fails and the operation does nothing.
    jmethodID method = t.env->GetMethodID(t.type, name, signature);
    if (!method) {
        clearException(t.env, name);
        return;
    }
    // `call` may return with an exception pending. Its local references are released on the way
    // out, which JNI permits in that state, and the next line clears and logs the exception.
    call(t.env, object.get(), method);
    clearException(t.env, name);
}

// The counterpart for static methods: no getInstance step, and `call` receives the class in place
// of an object.
template <typename Call>
void onClass(const char* className, const char* name, const char* signature, Call call)
{
    Target t = target(className);
    if (!t) return;
    jmethodID method = staticMethod(t, name, signature);
    if (!method) return;
    call(t.env, t.type, method);
    clearException(t.env, name);
}

// Returns a local reference the caller owns; the callers here wrap it in a LocalRef at once.
jstring javaString(JNIEnv* env, const std::string& text)
{
    return env->NewStringUTF(text.c_str());
}

void instanceVoid(const char* className, const char* name)
{
    onInstance(className, name, "()V", [](JNIEnv* env, jobject o, jmethodID m) { env->CallVoidMethod(o, m); });
}

void instanceString(const char* className, const char* name, const std::string& text)
{
    // Capturing by reference works because onInstance runs the lambda before it returns, while
    // `text` is still alive.
    onInstance(className, name, "(Ljava/lang/String;)V", [&](JNIEnv* env, jobject o, jmethodID m) {
        LocalRef<jstring> argument(env, javaString(env, text));
        env->CallVoidMethod(o, m, argument.get());
    });
}

std::string instanceGetString(const char* className, const char* name)
{
    std::string result;
    onInstance(className, name, "()Ljava/lang/String;", [&](JNIEnv* env, jobject o, jmethodID m) {
        LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(o, m)));
        // The exception is only tested here, not cleared, so that onInstance can still log it. The
        // result then stays empty.
        if (!env->ExceptionCheck()) result = toString(env, text.get());
    });
    return result;
}

void instanceColor(const char* name, int r, int g, int b, int a)
{
    onInstance(kTextViewHelper, name, "(IIII)V",
               [&](JNIEnv* env, jobject o, jmethodID m) { env->CallVoidMethod(o, m, r, g, b, a); });
}

// False covers a Java false, a missing class or method, and an exception; callers cannot tell
// these apart.
bool staticBool(const char* className, const char* name)
{
    bool result = false;
    onClass(className, name, "()Z", [&](JNIEnv* env, jclass c, jmethodID m) {
        const jboolean answer = env->CallStaticBooleanMethod(c, m);
        result = !env->ExceptionCheck() && answer == JNI_TRUE;
    });
    return result;
}

// `called` is written only if the Java method was reached, so a caller that wants it must set it
// to false first, as removeDir does.
void staticString(const char* className, const char* name, const std::string& text, bool* called = nullptr)
{
    onClass(className, name, "(Ljava/lang/String;)V", [&](JNIEnv* env, jclass c, jmethodID m) {
        LocalRef<jstring> argument(env, javaString(env, text));
        env->CallStaticVoidMethod(c, m, argument.get());
        if (called) *called = !env->ExceptionCheck();
    });
}

} // namespace

void resolveHostClasses(JNIEnv* env)
{
    const char* names[] = {kNexoManager, kKessaFastLogin, kKessaUploadSession, kJavaUtils,
                           kDeviceUtils, kTextViewHelper, kMainActivity};
    // Held for the whole loop, so a lookup on another thread waits until the table is complete.
    std::lock_guard<std::mutex> lock(classesMutex);
    for (const char* name : names) {
        // A class already in the table is skipped; looking it up again would overwrite its global
        // reference without deleting it.
        if (classes().count(name)) continue;
        LocalRef<jclass> found(env, env->FindClass(name));
        if (!found) {
            // The failed lookup left an exception pending, which has to go before FindClass is
            // called for the next name.
            env->ExceptionClear();
            engine::log("java host: class %s not found; its calls do nothing", name);
            continue;
        }
        // FindClass gives a local reference that ends with this turn of the loop. The global one
        // can be used from other threads and keeps the class loaded.
        classes()[name] = static_cast<jclass>(env->NewGlobalRef(found.get()));
    }
}

void releaseHostClasses(JNIEnv* env)
{
    std::lock_guard<std::mutex> lock(classesMutex);
    for (auto& [name, type] : classes()) env->DeleteGlobalRef(type);
    // Emptied after the references are deleted, so that hostClass finds nothing instead of a dead
    // reference and a later resolveHostClasses starts afresh.
    classes().clear();
}

// --- NexoManager -----------------------------------------------------------------------------

void JniHostServices::sendData(const std::vector<uint8_t>& frame, const std::string& commandName, int command)
{
    // The signature reads byte array, String, int, returning void. The arguments of CallVoidMethod
    // below must follow it in order and type, since the compiler does not check them against it.
    onInstance(kNexoManager, "sendData", "([BLjava/lang/String;I)V", [&](JNIEnv* env, jobject o, jmethodID m) {
        LocalRef<jbyteArray> bytes(env, env->NewByteArray(static_cast<jsize>(frame.size())));
        // Without memory for the array an exception is pending; returning lets onInstance clear
        // and log it, and the frame is not sent.
        if (!bytes) return;
        // Copies the frame into the Java array, so the Java side does not depend on the vector
        // after the call.
        env->SetByteArrayRegion(bytes.get(), 0, static_cast<jsize>(frame.size()),
                                reinterpret_cast<const jbyte*>(frame.data()));
        LocalRef<jstring> name(env, javaString(env, commandName));
        env->CallVoidMethod(o, m, bytes.get(), name.get(), static_cast<jint>(command));
    });
}

bool JniHostServices::login()
{
    bool result = false;
    onInstance(kNexoManager, "login", "()Z", [&](JNIEnv* env, jobject o, jmethodID m) {
        const jboolean answer = env->CallBooleanMethod(o, m);
        // The answer counts only if nothing was thrown. False thus also stands for a login call
        // that could not be made.
        result = !env->ExceptionCheck() && answer == JNI_TRUE;
    });
    return result;
}

void JniHostServices::loginWithAccount(const std::string& account, const std::string& password)
{
    onInstance(kNexoManager, "loginWithAccount", "(Ljava/lang/String;Ljava/lang/String;)V",
               [&](JNIEnv* env, jobject o, jmethodID m) {
                   LocalRef<jstring> a(env, javaString(env, account));
                   LocalRef<jstring> p(env, javaString(env, password));
                   env->CallVoidMethod(o, m, a.get(), p.get());
               });
}

void JniHostServices::logout()
{
    instanceVoid(kNexoManager, "logout");
}

void JniHostServices::refreshVerifyCode()
{
    instanceVoid(kNexoManager, "refreshVerifyCode");
}

void JniHostServices::commitVerifyCode(const std::string& code)
{
    instanceString(kNexoManager, "commitVerifyCode", code);
}

void JniHostServices::fastLogin()
{
    // This login is a static method of KessaFastLogin, hence onClass; the login() above goes to
    // the NexoManager object.
    onClass(kKessaFastLogin, "login", "()V", [](JNIEnv* env, jclass c, jmethodID m) { env->CallStaticVoidMethod(c, m); });
}

// --- KessaUploadSession ----------------------------------------------------------------------

void JniHostServices::publishMood(const std::string& text, const std::string& picturePath, int width, int height,
                                  bool flag)
{
    onInstance(kKessaUploadSession, "publishMood", "(Ljava/lang/String;Ljava/lang/String;IIZ)V",
               [&](JNIEnv* env, jobject o, jmethodID m) {
                   LocalRef<jstring> t(env, javaString(env, text));
                   LocalRef<jstring> p(env, javaString(env, picturePath));
                   // The arguments pass through a variadic call, so the numbers and the flag are
                   // cast to the JNI types that "IIZ" in the signature names.
                   env->CallVoidMethod(o, m, t.get(), p.get(), static_cast<jint>(width), static_cast<jint>(height),
                                       static_cast<jboolean>(flag ? JNI_TRUE : JNI_FALSE));
               });
}

void JniHostServices::uploadUPS(const std::string& picturePath)
{
    instanceString(kKessaUploadSession, "uploadUPS", picturePath);
}

void JniHostServices::sendFeedback(const std::string& title, const std::string& text)
{
    onInstance(kKessaUploadSession, "sendFeedback", "(Ljava/lang/String;Ljava/lang/String;)V",
               [&](JNIEnv* env, jobject o, jmethodID m) {
                   LocalRef<jstring> a(env, javaString(env, title));
                   LocalRef<jstring> b(env, javaString(env, text));
                   env->CallVoidMethod(o, m, a.get(), b.get());
               });
}

void JniHostServices::checkUpdateInfo()
{
    instanceVoid(kKessaUploadSession, "checkUpdateInfo");
}

void JniHostServices::checkAnnouceInfo()
{
    instanceVoid(kKessaUploadSession, "checkAnnouceInfo");
}

// --- utils and the main activity -------------------------------------------------------------

bool JniHostServices::removeDir(const std::string& path)
{
    bool called = false;
    // `called` turns true only when removeDir ran without throwing; it does not say that the
    // folder is gone.
    staticString(kJavaUtils, "removeDir", path, &called);
    return called;
}

std::vector<std::string> JniHostServices::getAssetsResourceDir()
{
    std::vector<std::string> folders;
    onClass(kJavaUtils, "getAssetsResourceDir", "()[Ljava/lang/String;", [&](JNIEnv* env, jclass c, jmethodID m) {
        LocalRef<jobjectArray> array(env, static_cast<jobjectArray>(env->CallStaticObjectMethod(c, m)));
        // An exception or a null array gives an empty list, the same as an array without elements.
        if (env->ExceptionCheck() || !array) return;
        const jsize count = env->GetArrayLength(array.get());
        for (jsize i = 0; i < count; ++i) {
            // Each element is a new local reference, released at the end of its turn, so a long
            // array does not pile them up.
            LocalRef<jstring> item(env, static_cast<jstring>(env->GetObjectArrayElement(array.get(), i)));
            // Null elements are left out, so the list can be shorter than the array: "a", null,
            // "b" gives two folders.
            if (item) folders.push_back(toString(env, item.get()));
        }
    });
    return folders;
}

void JniHostServices::openUrl(const std::string& url)
{
    staticString(kJavaUtils, "openUrl", url);
}

bool JniHostServices::isNetworkAvailable()
{
    return staticBool(kJavaUtils, "isNetworkAvailable");
}

bool JniHostServices::openKessa()
{
    return staticBool(kJavaUtils, "openKessa");
}

int JniHostServices::getAppVersionCode()
{
    // Stays -1 when the class or method is missing or the call throws, so -1 means that no version
    // was obtained.
    int code = -1;
    onClass(kDeviceUtils, "getAppVersionCode", "()I", [&](JNIEnv* env, jclass c, jmethodID m) {
        const jint answer = env->CallStaticIntMethod(c, m);
        if (!env->ExceptionCheck()) code = answer;
    });
    return code;
}

void JniHostServices::removeImgView()
{
    // Static on the main activity class, so no activity object has to be found first.
    onClass(kMainActivity, "removeImgView", "()V", [](JNIEnv* env, jclass c, jmethodID m) { env->CallStaticVoidMethod(c, m); });
}

// --- widget/TextViewHelper -------------------------------------------------------------------

void JniTextViewHelper::createTextView(float scale)
{
    onInstance(kTextViewHelper, "createTextView", "(F)V",
               [&](JNIEnv* env, jobject o, jmethodID m) { env->CallVoidMethod(o, m, static_cast<jfloat>(scale)); });
}

void JniTextViewHelper::setRect(int x, int y, int width, int height)
{
    onInstance(kTextViewHelper, "setRect", "(IIII)V",
               [&](JNIEnv* env, jobject o, jmethodID m) { env->CallVoidMethod(o, m, x, y, width, height); });
}

void JniTextViewHelper::setText(const std::string& text)
{
    instanceString(kTextViewHelper, "setText", text);
}

std::string JniTextViewHelper::getText()
{
    // Empty both for a view without text and for a call that failed.
    return instanceGetString(kTextViewHelper, "getText");
}

void JniTextViewHelper::setPlacehold(const std::string& text)
{
    instanceString(kTextViewHelper, "setPlacehold", text);
}

std::string JniTextViewHelper::getPlacehold()
{
    return instanceGetString(kTextViewHelper, "getPlacehold");
}

void JniTextViewHelper::setTextColor(int r, int g, int b, int a)
{
    // The three colour setters differ only in the Java method's name; instanceColor holds the
    // shared signature and passes the parts on in the order r, g, b, a.
    instanceColor("setTextColor", r, g, b, a);
}

void JniTextViewHelper::setBackgroundColor(int r, int g, int b, int a)
{
    instanceColor("setBackgroundColor", r, g, b, a);
}

void JniTextViewHelper::setPlaceholdColor(int r, int g, int b, int a)
{
    instanceColor("setPlaceholdColor", r, g, b, a);
}

void JniTextViewHelper::setFontSize(float size)
{
    onInstance(kTextViewHelper, "setFontSize", "(F)V",
               [&](JNIEnv* env, jobject o, jmethodID m) { env->CallVoidMethod(o, m, static_cast<jfloat>(size)); });
}

void JniTextViewHelper::setVisible(bool visible)
{
    onInstance(kTextViewHelper, "setVisible", "(Z)V", [&](JNIEnv* env, jobject o, jmethodID m) {
        // The cast gives the jboolean that "Z" in the signature stands for; setEnable does the
        // same.
        env->CallVoidMethod(o, m, static_cast<jboolean>(visible ? JNI_TRUE : JNI_FALSE));
    });
}

void JniTextViewHelper::setEnable(bool enabled)
{
    onInstance(kTextViewHelper, "setEnable", "(Z)V", [&](JNIEnv* env, jobject o, jmethodID m) {
        env->CallVoidMethod(o, m, static_cast<jboolean>(enabled ? JNI_TRUE : JNI_FALSE));
    });
}

} // namespace host::jni
