// The Java face in a real JVM: small Java stand-ins of the host classes record what the core
// asks of them and call the natives back from Java threads of their own.
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/account/SystemInfo.h"
#include "game/app/EventNames.h"
#include "game/app/LaunchHooks.h"
#include "game/app/UserAccount.h"
#include "game/protocol/RequestEncoder.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/messages/KessaHouseRecords.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"
#include "host/HostServices.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Drives the bridge between core and Java in both directions inside one JVM. Tests call the host
// services or the socket proxy and compare what Java recorded, or call static Java methods that
// come back through the natives. Apart from the hasTail question, which is answered at once,
// callbacks wait in the main thread queue until a test drains it, so state can be checked before
// and after. Recorder, account, friend list and event listeners outlive a single test, so the
// fixture clears them in between.
JavaVM* javaVM = nullptr;
// A JNIEnv belongs to one thread. This one is valid only on the thread that created the VM, so the
// helpers below must run there.
JNIEnv* mainEnv = nullptr;

class JavaFaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // JNI cannot create a second VM in the same process, so a repeated run of the suite keeps
        // the first.
        if (javaVM) return;
        // The options hold raw pointers into these two strings, so both must live until the VM has
        // been created.
        std::string classPath = "-Djava.class.path=" LUMICOT_JNI_CLASSES;
        std::string library = "-Dlumicot.jni=" LUMICOT_JNI_LIBRARY;
        // With -Xrs the VM makes less use of operating system signals and leaves them to the test
        // process.
        JavaVMOption options[] = {{classPath.data(), nullptr}, {library.data(), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs arguments{};
        arguments.version = JNI_VERSION_1_8;
        arguments.nOptions = 3;
        arguments.options = options;
        // An option the VM does not know makes creation fail instead of being skipped silently.
        arguments.ignoreUnrecognized = JNI_FALSE;
        ASSERT_EQ(JNI_CreateJavaVM(&javaVM, reinterpret_cast<void**>(&mainEnv), &arguments), JNI_OK);
        // Loading the recorder loads the library: JNI_OnLoad installs the Java host.
        call("com/vantory/Lumicot/Recorder", "drain", "()[Ljava/lang/String;");
    }

    void SetUp() override
    {
        ASSERT_NE(host::services(), nullptr) << "JNI_OnLoad installs the Java host's services";
        engine::setLogSink([this](const std::string& line) { logged += line + "\n"; });
        // Throws away calls recorded before this test, because the tests compare whole lists or
        // look at the first entry.
        drain();
        UserAccount::getInstance()->reset();
        FriendManager::destroyInstance();
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it has to go before the fixture is destroyed.
        engine::setLogSink(nullptr);
        // The listeners hold references to locals of the test body, which are already gone here;
        // an event sent later would write through them.
        engine::Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
    }

    // Calls a static Java method; a Java exception fails the test.
    template <typename... Args>
    static jobject call(const char* className, const char* name, const char* signature, Args... args)
    {
        jclass type = mainEnv->FindClass(className);
        EXPECT_NE(type, nullptr) << className;
        // A failed FindClass leaves an exception pending, and most JNI calls are not allowed until
        // it is cleared.
        if (!type) {
            mainEnv->ExceptionDescribe();
            mainEnv->ExceptionClear();
            return nullptr;
        }
        jmethodID method = mainEnv->GetStaticMethodID(type, name, signature);
        EXPECT_NE(method, nullptr) << name;
        jobject result = nullptr;
        // A failed lookup also leaves an exception pending; the check after the call reports and
        // clears it.
        if (method) {
            const std::string sig = signature;
            // The character after the closing bracket is the return type: in "()Z" the bracket is
            // at index 1, so index 2 gives Z. A boolean is packed into the pointer value, so the
            // caller must read it back through intptr_t and not use it as a reference. Other
            // primitive return types have no branch here.
            const char kind = sig[sig.find(')') + 1];
            if (kind == 'V') mainEnv->CallStaticVoidMethod(type, method, args...);
            else if (kind == 'Z') result = reinterpret_cast<jobject>(static_cast<intptr_t>(mainEnv->CallStaticBooleanMethod(type, method, args...)));
            else result = mainEnv->CallStaticObjectMethod(type, method, args...);
        }
        if (mainEnv->ExceptionCheck()) {
            mainEnv->ExceptionDescribe();
            mainEnv->ExceptionClear();
            ADD_FAILURE() << "Java threw in " << name;
        }
        // This thread never returns into Java, so its local references are not released on their
        // own. The one in the result is left to the caller.
        mainEnv->DeleteLocalRef(type);
        return result;
    }

    static std::vector<std::string> drain()
    {
        auto* array = static_cast<jobjectArray>(call("com/vantory/Lumicot/Recorder", "drain", "()[Ljava/lang/String;"));
        std::vector<std::string> calls;
        if (!array) return calls;
        for (jsize i = 0; i < mainEnv->GetArrayLength(array); ++i) {
            auto* item = static_cast<jstring>(mainEnv->GetObjectArrayElement(array, i));
            const char* characters = mainEnv->GetStringUTFChars(item, nullptr);
            calls.emplace_back(characters);
            // The characters belong to the VM and are invalid after the release, so they were
            // copied into the list first.
            mainEnv->ReleaseStringUTFChars(item, characters);
            // Released inside the loop, so a long list does not pile up local references.
            mainEnv->DeleteLocalRef(item);
        }
        mainEnv->DeleteLocalRef(array);
        return calls;
    }

    // JNI expects modified UTF-8. It equals ordinary UTF-8 for the Chinese texts used here, but
    // not for characters beyond the basic plane, such as emoji.
    static jstring text(const char* value) { return mainEnv->NewStringUTF(value); }

    std::string logged;
};

TEST_F(JavaFaceTest, RequestFrameReachesSendDataByteForByte)
{
    // Removes a socket left by an earlier test; with one still in place the first loadRole would
    // not be refused.
    SocketProxy::getInstance()->registerCallback(nullptr);
    call("com/vantory/Lumicot/NexoManager", "registerSocket", "()V");
    EXPECT_FALSE(SocketProxy::getInstance()->loadRole(5)) << "registered on the main thread, one frame later";
    engine::drainMainThreadQueue();
    ASSERT_TRUE(SocketProxy::getInstance()->loadRole(5));

    auto* frame = static_cast<jbyteArray>(call("com/vantory/Lumicot/Recorder", "lastFrame", "()[B"));
    ASSERT_NE(frame, nullptr);
    const jsize length = mainEnv->GetArrayLength(frame);
    std::vector<char> bytes(static_cast<size_t>(length));
    mainEnv->GetByteArrayRegion(frame, 0, length, reinterpret_cast<jbyte*>(bytes.data()));
    mainEnv->DeleteLocalRef(frame);
    const char* built = SocketProxy::getInstance()->getFrame();
    ASSERT_GE(length, 24);
    // Compares the proxy's own buffer with Java's copy over the length that Java received, so a
    // byte changed on the way shows up.
    EXPECT_EQ(std::vector<char>(built, built + length), bytes);
    EXPECT_EQ(drain(), (std::vector<std::string>{"sendData lc.network.util 101 " + std::to_string(length)}));
}

TEST_F(JavaFaceTest, ReplyFromAJavaThreadIsDispatchedOnTheMainThread)
{
    std::vector<ResponseInfo> seen;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EVENT_FRIEND_LOAD, [&](engine::EventCustom* e) { seen.push_back(*static_cast<ResponseInfo*>(e->getUserData())); });
    KessaHouse::S2C_LoadFriendList reply;
    KessaHouse::FriendItem ann;
    ann.uid = 3;
    ann.name = "ann";
    ann.uin = 10003;
    reply.friends.push_back(ann);
    std::vector<char> body;
    std::string failure;
    ASSERT_TRUE(encodeGrowingRequest(reply, 256, 256, 4096, body, failure)) << failure;
    // The frame is a header of three 32-bit words, 12 bytes, followed by the body. The first word
    // is the size of the whole frame, header included: a body of 20 bytes gives 32.
    std::vector<jbyte> frame(12 + body.size());
    const uint32_t words[3] = {static_cast<uint32_t>(frame.size()), 0, 2500};
    // Writes each word with its highest byte first: the shift runs from 24 down to 0, so 2500,
    // which is 0x09C4, becomes 00 00 09 C4.
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 4; ++b) frame[size_t(w * 4 + b)] = static_cast<jbyte>(words[w] >> (24 - 8 * b));
    std::copy(body.begin(), body.end(), frame.begin() + 12);

    jbyteArray bytes = mainEnv->NewByteArray(static_cast<jsize>(frame.size()));
    mainEnv->SetByteArrayRegion(bytes, 0, static_cast<jsize>(frame.size()), frame.data());
    call("com/vantory/Lumicot/NexoManager", "deliver", "(Ljava/lang/String;[B)V", text("lc.network.util"), bytes);
    mainEnv->DeleteLocalRef(bytes);
    EXPECT_TRUE(seen.empty()) << "nothing runs on the Java thread";
    EXPECT_TRUE(FriendManager::getInstance()->getFriends().empty());
    // Runs the queued reply, which both fills the friend list and sends the event.
    engine::drainMainThreadQueue();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].result, 0);
    ASSERT_EQ(FriendManager::getInstance()->getFriends().size(), 1u);
    EXPECT_EQ(FriendManager::getInstance()->getFriendName(3), "ann");

    // A failure reaches the same listener as the reply did, with the last argument as its error
    // code.
    call("com/vantory/Lumicot/NexoManager", "fail", "(II)V", jint(500), jint(549));
    engine::drainMainThreadQueue();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].errorCode, 549);
}

TEST_F(JavaFaceTest, LoginEventFillsTheAccountAndHasTailAnswersAtOnce)
{
    // The casts matter: the arguments pass through C varargs, so a plain int where the signature
    // says J would be read with the wrong width.
    call("com/vantory/Lumicot/NexoManager", "loggedIn", "(JLjava/lang/String;JI)V", jlong(10001), text("安妮"), jlong(7), jint(0));
    // Still the value from the reset in SetUp, because the login event is only queued so far.
    EXPECT_EQ(UserAccount::getInstance()->getAccountNumber(), 0);
    engine::drainMainThreadQueue();
    EXPECT_EQ(UserAccount::getInstance()->getAccountNumber(), 10001);
    EXPECT_EQ(UserAccount::getInstance()->getLoginExtra(), "安妮");
    EXPECT_EQ(UserAccount::getInstance()->getVisitTarget(), 7);
    EXPECT_TRUE(UserAccount::getInstance()->couldAutoLogin());

    UserAccount::getInstance()->setHasTail(true);
    // No drain is needed here: Java waits for the return value, so the native reads the account
    // during the call.
    EXPECT_TRUE(reinterpret_cast<intptr_t>(call("com/vantory/Lumicot/KessaUploadSession", "askTail", "()Z")));
    UserAccount::getInstance()->setHasTail(false);
    EXPECT_FALSE(reinterpret_cast<intptr_t>(call("com/vantory/Lumicot/KessaUploadSession", "askTail", "()Z")));
}

TEST_F(JavaFaceTest, UpsResultPostsThePairAndUploadResultItsStatus)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> statuses;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The two events carry different data, a pair of strings here and a plain C string below, and
    // each listener must cast to the type its event uses.
    dispatcher->addCustomEventListener(EVENT_KESSA_SEND_UPS, [&](engine::EventCustom* e) {
        pairs.push_back(*static_cast<std::pair<std::string, std::string>*>(e->getUserData()));
    });
    dispatcher->addCustomEventListener(EVENT_KESSA_SEND_PHOTO, [&](engine::EventCustom* e) {
        statuses.emplace_back(static_cast<const char*>(e->getUserData()));
    });
    // Status 1 turns into "SUCCESS", and the address comes first in the pair.
    call("com/vantory/Lumicot/KessaUploadSession", "uploaded", "(ILjava/lang/String;)V", jint(1), text("http://pictures/x"));
    // The native turns the number -211 into a named status, so the listener gets text and not the
    // code.
    call("com/vantory/Lumicot/KessaUploadSession", "posted", "(I)V", jint(-211));
    engine::drainMainThreadQueue();
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0], std::make_pair(std::string("http://pictures/x"), std::string("SUCCESS")));
    EXPECT_EQ(statuses, std::vector<std::string>{"EVENT_KESSA_SENSITIVE"});
}

TEST_F(JavaFaceTest, HostMethodsAreCalledWithTheirArguments)
{
    host::HostServices* java = host::services();
    EXPECT_TRUE(java->login());
    // The recorder notes the password by its length only, which is the 6 in the expected list.
    java->loginWithAccount("10001", "secret");
    java->commitVerifyCode("1234");
    java->publishMood("你好", "/data/snap.png", 640, 480, true);
    java->uploadUPS("/data/snap.png");
    java->sendFeedback("标题", "内容");
    java->checkAnnouceInfo();
    java->removeImgView();
    EXPECT_TRUE(java->removeDir("/data/Download/x"));
    EXPECT_EQ(java->getAssetsResourceDir(), (std::vector<std::string>{"res/a", "res/b"}));
    EXPECT_EQ(java->getAppVersionCode(), 42);
    EXPECT_FALSE(java->openKessa());
    // The text goes to Java and back, so this covers the string conversion in both directions with
    // characters outside ASCII.
    java->textView().setText("反馈");
    EXPECT_EQ(java->textView().getText(), "反馈");
    java->textView().setRect(1, 2, 300, 40);
    java->textView().setVisible(true);
    // The list is compared in call order. The calls to getAssetsResourceDir, getAppVersionCode,
    // setText and getText leave no entry; the return values above cover them.
    EXPECT_EQ(drain(), (std::vector<std::string>{"login", "loginWithAccount 10001 6", "commitVerifyCode 1234",
                                                 "publishMood 你好 /data/snap.png 640x480 true",
                                                 "uploadUPS /data/snap.png", "sendFeedback 标题 内容",
                                                 "checkAnnouceInfo", "removeImgView", "removeDir /data/Download/x",
                                                 "openKessa", "setRect 1 2 300 40", "setVisible true"}));
}

TEST_F(JavaFaceTest, CallbacksFromJavaAndForeignThreads)
{
    // The stand-in's version check answers from inside the call: the answer waits for the
    // main thread all the same.
    int updates = 0;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EVENT_GET_UPDATE_INFO, [&](engine::EventCustom*) { ++updates; });
    host::services()->checkUpdateInfo();
    EXPECT_EQ(updates, 0);
    engine::drainMainThreadQueue();
    EXPECT_EQ(updates, 1);

    // Starts at 0 so that -1 can only come from the event. The number travels in the pointer value
    // itself, which must not be dereferenced.
    intptr_t fast = 0;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EVENT_KESSA_FAST_LOGIN, [&](engine::EventCustom* e) { fast = reinterpret_cast<intptr_t>(e->getUserData()); });
    host::services()->fastLogin();
    engine::drainMainThreadQueue();
    EXPECT_EQ(fast, -1);

    // A thread the VM has never seen is attached for the call, and detached when it ends.
    bool available = false;
    std::thread worker([&] { available = host::services()->isNetworkAvailable(); });
    // The join also makes the worker's write to the flag visible here, so no lock is needed.
    worker.join();
    EXPECT_TRUE(available);
    std::vector<std::string> calls = drain();
    ASSERT_FALSE(calls.empty());
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. The last entry is used because the earlier calls of this test are in the list too.
    EXPECT_EQ(calls.back().rfind("isNetworkAvailable ", 0), 0u);
}

TEST_F(JavaFaceTest, LoadingTheLibraryInstallsTheStartUpHooks)
{
    // The launch's version check asks the Java host, whose answer comes back to SystemInfo.
    launchHooks().updateAppVersionInfo();
    // The answer is queued like the other callbacks, so SystemInfo has the update values only
    // after this.
    engine::drainMainThreadQueue();
    const std::vector<std::string> calls = drain();
    ASSERT_FALSE(calls.empty());
    // Checks just the first entry, so further calls after the version check would not fail the
    // test.
    EXPECT_EQ(calls[0], "checkUpdateInfo");
    EXPECT_EQ(SystemInfo::getInstance()->getUpdateCode(), 3);
    EXPECT_EQ(SystemInfo::getInstance()->getUpdateText(), "新版本");
}

TEST_F(JavaFaceTest, JavaExceptionIsClearedAndLogged)
{
    host::services()->openUrl("throw:now");
    // An exception left pending would spoil the next JNI call, so the bridge has to clear it
    // before it returns.
    EXPECT_FALSE(mainEnv->ExceptionCheck());
    EXPECT_NE(logged.find("openUrl threw java.lang.IllegalStateException: no browser"), std::string::npos) << logged;
    // A second call shows that the bridge still works after the exception. The list then holds
    // this call alone, as the one that threw left no entry.
    host::services()->openUrl("http://update");
    EXPECT_EQ(drain(), std::vector<std::string>{"openUrl http://update"});
}

TEST_F(JavaFaceTest, DataReportCopiesTheMap)
{
    SocketProxy::getInstance()->registerCallback(nullptr);
    call("com/vantory/Lumicot/NexoManager", "registerSocket", "()V");
    call("com/vantory/Lumicot/NexoManager", "report", "(Ljava/lang/String;Ljava/lang/String;)V", text("screen"), text("login"));
    // Registration and report wait in the same queue, registration first, so the Java socket is in
    // place when the report is sent.
    engine::drainMainThreadQueue();
    const std::vector<std::string> calls = drain();
    ASSERT_EQ(calls.size(), 1u);
    // Only the start is compared; the frame length that follows is left open.
    EXPECT_EQ(calls[0].rfind("sendData lc.network.util 4 ", 0), 0u) << calls[0];
}

} // namespace
